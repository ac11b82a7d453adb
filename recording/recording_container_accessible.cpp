#include "recording_container_accessible.h"

#include "recording_container.h"

#include <QAccessibleWidget>

class RecordingContainerAccessible : public QAccessibleWidget
{
public:
    explicit RecordingContainerAccessible(RecordingContainer *container)
        : QAccessibleWidget(container, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        // Queued: the assistive tool waits for this call's reply, and a notice
        // that activating may open would hold the reply until it is dismissed.
        if (name == pressAction())
            QMetaObject::invokeMethod(static_cast<RecordingContainer *>(widget()), &RecordingContainer::activate,
                                      Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }
};

namespace {

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(RecordingContainer::staticMetaObject.className()))
        return new RecordingContainerAccessible(static_cast<RecordingContainer *>(object));
    return nullptr;
}

} // namespace

void installRecordingContainerAccessibility()
{
    QAccessible::installFactory(accessibleFor);
}

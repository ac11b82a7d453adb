#include "recording_container.h"

RecordingContainer::RecordingContainer(QByteArrayView storedObject, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(storedObject);
    setFocusPolicy(Qt::StrongFocus);
}

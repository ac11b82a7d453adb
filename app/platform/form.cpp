#include "form.h"

#include "notice.h"
#include "recording_container.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

QFont labelFont(const LabelFont &spec)
{
    QFont font{spec.face.toString()};
    font.setPointSizeF(spec.pointSize);
    font.setWeight(QFont::Weight(spec.weight));
    return font;
}

QWidget *createTextBox(const LayoutRow &row, QWidget *parent)
{
    auto *field = new QLineEdit(row.text.toString(), parent);
    field->setMaxLength(std::numeric_limits<int>::max() / 2); // no limit of its own
    return field;
}

QWidget *createCommandButton(const LayoutRow &row, QWidget *parent)
{
    auto *button = new QPushButton(row.text.toString(), parent);
    // No button is the window's default: Enter in a field presses nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget *createRecordingContainer(const LayoutRow &row, QWidget *parent)
{
    auto *container = new RecordingContainer(row.object, parent);
    // Failed activations are told the way the desktop tells them.
    QObject::connect(container, &RecordingContainer::notice, parent, &ShowPlaybackNotice);
    return container;
}

QWidget *createLabel(const LayoutRow &row, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(row.text.toString());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    if (row.font) {
        label->setFont(labelFont(*row.font));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, row.font->text);
        palette.setColor(QPalette::Window, row.font->background);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
    return label;
}

} // namespace

Form::Form(std::span<const LayoutRow> layout, QSize clientSizeInTwips, QStringView caption)
{
    setWindowTitle(caption.toString());
    const double dpi = logicalDpiX();
    resize(Twips::toPixels(clientSizeInTwips.width(), dpi),
           Twips::toPixels(clientSizeInTwips.height(), dpi));

    // Controls keep their stored places: no layout manager, nothing follows a
    // resize, and what falls outside the client area is cut off.
    for (const LayoutRow &row : layout) {
        QWidget *control = createControl(row);
        control->setObjectName(row.name.toString());
        control->setGeometry(Twips::toPixels(row.left, row.top, row.width, row.height, dpi));
    }
    setFocusOrder(layout);
}

QWidget *Form::createControl(const LayoutRow &row)
{
    switch (row.controlClass) {
    case ControlClass::TextBox:
        return createTextBox(row, this);
    case ControlClass::CommandButton:
        return createCommandButton(row, this);
    case ControlClass::Label:
        return createLabel(row, this);
    case ControlClass::OLE:
        return createRecordingContainer(row, this);
    }
    Q_UNREACHABLE();
}

void Form::setFocusOrder(std::span<const LayoutRow> layout)
{
    std::vector<const LayoutRow *> rows;
    for (const LayoutRow &row : layout)
        rows.push_back(&row);
    std::ranges::sort(rows, {}, &LayoutRow::tabIndex);

    QWidget *previous = nullptr;
    for (const LayoutRow *row : rows) {
        QWidget *current = control(row->name);
        if (current->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, current);
        else
            m_firstInFocusOrder = current;
        previous = current;
    }
}

void Form::start()
{
    load();
    show();
    activateWindow();
    if (m_firstInFocusOrder)
        m_firstInFocusOrder->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget *Form::control(QStringView name) const
{
    return findChild<QWidget *>(name.toString(), Qt::FindDirectChildrenOnly);
}

QLineEdit *Form::textBox(QStringView name) const
{
    return findChild<QLineEdit *>(name.toString(), Qt::FindDirectChildrenOnly);
}

QPushButton *Form::commandButton(QStringView name) const
{
    return findChild<QPushButton *>(name.toString(), Qt::FindDirectChildrenOnly);
}

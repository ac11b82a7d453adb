#include "form.h"

#include "faces.h"
#include "message.h"
#include "notice.h"
#include "recording_container.h"
#include "twips.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A one-line field holds no line break: of text inserted in one go (a paste,
// a drop) it keeps what comes before the first one, and the text after the
// caret stays. The field's text changes once, to the cut text.
class OneLineText : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &text, int &caret) const override
    {
        const auto isLineBreak = [](QChar ch) {
            return ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
        };
        const auto found = std::find_if(text.cbegin(), text.cend(), isLineBreak);
        if (found != text.cend()) {
            const qsizetype cut = found - text.cbegin();
            // What was inserted ends at the caret; a text set whole leaves the
            // caret at its end.
            const qsizetype end = caret > cut ? caret : text.size();
            text.remove(cut, end - cut);
            caret = int(cut);
        }
        return Acceptable;
    }
};

// The one-line field of a TextBox. Alt with a letter, a digit or any other
// printable character is a command key, not text: it types nothing and goes
// on to the window. AltGr (its own modifier
// under X, Ctrl+Alt under Windows) still types.
class TextBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !event->text().isEmpty()
            && event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

QWidget *createTextBox(const LayoutRow &row, QWidget *parent)
{
    auto *field = new TextBox(row.text.toString(), parent);
    field->setMaxLength(std::numeric_limits<int>::max() / 2); // no limit of its own
    field->setValidator(new OneLineText(field));
    return field;
}

QWidget *createCommandButton(const LayoutRow &row, QWidget *parent)
{
    auto *button = new QPushButton(row.text.toString(), parent);
    // Enter presses the button that has the focus. The window has no default
    // button: Enter in a field presses nothing.
    button->setAutoDefault(true);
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
        label->setFont(Faces::font(row.font->face, row.font->pointSize, row.font->weight));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, row.font->text);
        palette.setColor(QPalette::Window, row.font->background);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
    return label;
}

// Screen readers meet the form as a window (a frame), not as a filler.
QAccessibleInterface *accessibleForm(const QString &className, QObject *object)
{
    if (className == QLatin1String(Form::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

Form::Form(std::span<const LayoutRow> layout, QSize clientSizeInTwips, QStringView caption)
{
    QAccessible::installFactory(accessibleForm);
    setWindowTitle(caption.toString());
    const double dpi = logicalDpiX();
    resize(Twips::toPixels(clientSizeInTwips.width(), dpi),
           Twips::toPixels(clientSizeInTwips.height(), dpi));

    // Controls keep their stored places: no layout manager, nothing follows a
    // resize, and what falls outside the client area is cut off.
    for (const LayoutRow &row : layout) {
        QWidget *control = createControl(row);
        control->setObjectName(row.name.toString());
        // Set on the control, so that no font of the desktop's for its class
        // replaces it: the captions fit their places in this font.
        if (!row.font)
            control->setFont(Faces::defaultFont(row.controlClass));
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

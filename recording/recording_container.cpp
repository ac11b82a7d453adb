#include "recording_container.h"

#include "recording_container_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QtMath>

RecordingContainer::RecordingContainer(QByteArrayView storedObject, QWidget *parent)
    : QWidget(parent)
    , m_object(storedObject)
{
    setFocusPolicy(Qt::StrongFocus);
    installRecordingContainerAccessibility();
    // The picture is read once, here, so that it is there from the first
    // paint on; the packaged file only when it is handed over.
    QString error;
    const std::optional<Presentation> presentation = m_object.presentation(&error);
    if (presentation)
        m_picture = Metafile::parse(presentation->metafile, &error);
    if (!m_picture) {
        qWarning("The recording's picture cannot be shown: %s", qPrintable(error));
        return;
    }
    m_pictureSize = QSizeF(presentation->width, presentation->height);
}

void RecordingContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture's label is black on transparent: the box keeps the light
    // colours of the style's own scheme, whatever the desktop's scheme.
    const QPalette light = style()->standardPalette();
    painter.fillRect(rect(), light.color(QPalette::Window));
    // At its stored size: the label keeps the height it was drawn with.
    // What lies below the box is cut off with the box.
    const QRectF picture(QPointF(0, 0), storedSizeInPixels(m_pictureSize, logicalDpiX(), logicalDpiY()));
    if (m_picture) {
        painter.save();
        m_picture->render(painter, picture);
        painter.restore();
    }
    if (hasFocus()) {
        // Round the box down to the icon's lower edge: the label below it,
        // cut off by the box's own lower edge, stays clear of the dots.
        QRect frame = rect().adjusted(0, 0, -1, -1);
        if (m_picture) {
            const QRectF icon = m_picture->bitmapBounds(picture);
            if (!icon.isEmpty())
                frame.setHeight(qMin(frame.height(), qFloor(icon.bottom())));
        }
        painter.setPen(QPen(light.color(QPalette::WindowText), 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
}

void RecordingContainer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        activate();
}

void RecordingContainer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key does not hand the file over again and again.
        if (!event->isAutoRepeat())
            activate();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RecordingContainer::activate()
{
    QString error;
    const std::optional<PackagedFile> file = m_object.packagedFile(&error);
    if (!file) {
        qWarning("The recording cannot be handed over: %s", qPrintable(error));
        return;
    }
    HandOver *handOver = HandOver::start(file->label, file->contents, this);
    connect(handOver, &HandOver::finished, this, &RecordingContainer::handOverFinished);
}

void RecordingContainer::handOverFinished(HandOver::Outcome outcome, const QString &error)
{
    switch (outcome) {
    case HandOver::Outcome::Started:
        return;
    case HandOver::Outcome::NoProgram:
        // Quick double-clicks can ask twice before the first notice is read.
        if (m_showingNotice)
            return;
        m_showingNotice = true;
        emit notice(QStringLiteral("Für WAVE-Dateien ist kein Programm eingerichtet."));
        m_showingNotice = false;
        return;
    case HandOver::Outcome::Failed:
        qWarning("The recording cannot be handed over: %s", qPrintable(error));
        return;
    }
}

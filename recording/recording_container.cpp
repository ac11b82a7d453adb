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
    using Outcome = HandOverResult::Outcome;
    // Read from the object once: every double-click hands over the same file.
    QString error;
    if (!m_file)
        m_file = m_object.packagedFile(&error);
    // A package that cannot be read is told as a copy not written: either way
    // there is nothing to play.
    const HandOverResult result =
        m_file ? handOver(m_file->label, m_file->contents, CopyDirectory::ofThisRun(), this,
                          [this](const HandOverResult &late) { handOverFailed(late); })
               : HandOverResult{Outcome::CopyNotWritten, {}, error};
    if (result.outcome != Outcome::Started)
        handOverFailed(result);
}

void RecordingContainer::handOverFailed(const HandOverResult &result)
{
    using Outcome = HandOverResult::Outcome;
    qWarning("The recording cannot be handed over: %s", qPrintable(result.error));
    switch (result.outcome) {
    case Outcome::NoProgram:
        emit notice(QStringLiteral("Für WAVE-Dateien ist kein Programm eingerichtet."));
        return;
    case Outcome::CopyNotWritten:
        emit notice(QStringLiteral("Die Aufnahme konnte nicht zum Abspielen gespeichert werden."));
        return;
    case Outcome::NotStarted:
        emit notice(QStringLiteral("Das Programm „%1“ für WAVE-Dateien konnte nicht gestartet werden.")
                        .arg(result.program));
        return;
    case Outcome::Started:
        return;
    }
}

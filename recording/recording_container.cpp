#include "recording_container.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

RecordingContainer::RecordingContainer(QByteArrayView storedObject, QWidget *parent)
    : QWidget(parent)
    , m_object(storedObject)
{
    setFocusPolicy(Qt::StrongFocus);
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
    if (m_picture) {
        // At its stored size: the label keeps the height it was drawn with.
        // What lies below the box is cut off with the box.
        const QSizeF size = storedSizeInPixels(m_pictureSize, logicalDpiX(), logicalDpiY());
        painter.save();
        m_picture->render(painter, QRectF(QPointF(0, 0), size));
        painter.restore();
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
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

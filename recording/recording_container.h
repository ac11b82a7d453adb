#pragma once

#include "hand_over.h"
#include "metafile.h"
#include "stored_object.h"

#include <QByteArrayView>
#include <QSizeF>
#include <QWidget>
#include <optional>

// The container of the embedded recording (class OLE of the stored layout).
// It shows the stored object's picture at its stored size from the box's top
// left corner, cut off at the box's edges, on the light window colour of the
// style's own scheme (the picture's label is black on transparent), and hands
// the packaged file to the desktop's program for it on a double-click, or on
// Enter, Return or Space while it has the focus. It tells nothing itself:
// when an activation fails (no program for WAVE files, no copy, no start) it
// raises notice() with what failed, for the platform to show.
class RecordingContainer : public QWidget
{
    Q_OBJECT

public:
    // The bytes must stay alive as long as the container.
    RecordingContainer(QByteArrayView storedObject, QWidget *parent = nullptr);

signals:
    void notice(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class RecordingContainerAccessible; // its press action activates
    void activate();
    void handOverFailed(const HandOverResult &result);

    StoredObject m_object;
    std::optional<Metafile> m_picture;
    std::optional<PackagedFile> m_file; // read on the first activation
    QSizeF m_pictureSize; // on paper, in hundredths of a millimetre
};

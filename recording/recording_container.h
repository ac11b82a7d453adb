#pragma once

#include <QByteArrayView>
#include <QWidget>

// The container of the embedded recording (class OLE of the stored layout).
class RecordingContainer : public QWidget
{
    Q_OBJECT

public:
    RecordingContainer(QByteArrayView storedObject, QWidget *parent = nullptr);
};

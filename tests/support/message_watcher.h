#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// Watches for modal messages the way a learner meets them: whenever one is the
// active modal window, it is read, `whileOpen` runs with it still open, and
// then its OK button is clicked.
class MessageWatcher : public QObject
{
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QList<QAbstractButton *>::size_type buttonCount;
        bool okIsDefault;
        QString note; // what whileOpen returned
    };

    std::function<QString(QMessageBox *)> whileOpen;
    QList<Message> seen;

    MessageWatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, &MessageWatcher::poll);
        m_poll.start(0);
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Message &message : seen)
            result << message.text;
        return result;
    }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_handling)
            return;
        m_handling = box;
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        seen << Message{box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                        ok && box->defaultButton() == ok, whileOpen ? whileOpen(box) : QString()};
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
        m_handling = nullptr;
    }

    QTimer m_poll;
    QMessageBox *m_handling = nullptr;
};

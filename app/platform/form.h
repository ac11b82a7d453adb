#pragma once

#include "layout_row.h"

#include <QWidget>
#include <span>

class QLineEdit;
class QPushButton;

// A top-level window created from a stored layout.
//
// Events of the controls, as Qt signals:
//   Change of a TextBox       QLineEdit::textChanged, after every change of its
//                             text, typed or set from code, the new text in place
//   Click of a CommandButton  QAbstractButton::clicked
// Load is the virtual load(), raised once by start() before the window shows.
class Form : public QWidget
{
    Q_OBJECT

public:
    Form(std::span<const LayoutRow> layout, QSize clientSizeInTwips, QStringView caption);

    // Raises Load while the window is hidden, then shows the window at the
    // desktop's default place with the focus on the first control of the
    // focus order.
    void start();

    QWidget *control(QStringView name) const;
    QLineEdit *textBox(QStringView name) const;
    QPushButton *commandButton(QStringView name) const;

protected:
    virtual void load() {}

private:
    QWidget *createControl(const LayoutRow &row);
    void setFocusOrder(std::span<const LayoutRow> layout);

    QWidget *m_firstInFocusOrder = nullptr;
};

#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QStringView>

// One row of a window's stored layout: what the platform needs to create a
// control. Places and sizes are in Twips, relative to the client area.

enum class ControlClass { TextBox, CommandButton, Label, OLE };

struct LabelFont {
    QStringView face;
    double pointSize;
    int weight;       // 400 normal, 700 bold
    QColor text;
    QColor background;
};

struct LayoutRow {
    QStringView name;
    ControlClass controlClass;
    int left;
    int top;
    int width;
    int height;
    int tabIndex;
    QStringView text;                // caption or initial text
    const LabelFont *font = nullptr; // null: the class's default font and colours
    QByteArrayView object = {};      // the embedded object of an OLE container
};

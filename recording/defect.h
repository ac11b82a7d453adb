#pragma once

#include <QString>

// The one place where the readers of the stored recording object describe
// a defect: what is wrong and where, as a byte offset within a named part.
// Only the first defect is kept; what follows from it adds nothing.
class DefectReport
{
public:
    void add(const QString &part, qint64 offset, const QString &what);
    // Keeps a message that an inner reader has already formatted.
    void adopt(const QString &message);

    bool isEmpty() const { return m_message.isEmpty(); }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Shows a name that may hold control characters the way it is written in
// the format's documents: "\1Ole10Native".
QString printableName(const QString &name);

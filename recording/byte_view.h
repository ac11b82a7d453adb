#pragma once

#include <QByteArrayView>
#include <QtEndian>

// A bounded view of untrusted bytes with little-endian reads at named
// offsets. Callers check has() and report a defect before reading; a read
// that is out of bounds anyway yields zero instead of touching other memory.
class ByteView
{
public:
    ByteView() = default;
    explicit ByteView(QByteArrayView bytes) : m_bytes(bytes) {}

    qint64 size() const { return m_bytes.size(); }
    QByteArrayView bytes() const { return m_bytes; }

    bool has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= size() && count <= size() - offset;
    }

    quint8 u8(qint64 offset) const { return has(offset, 1) ? quint8(m_bytes[offset]) : 0; }
    quint16 u16(qint64 offset) const { return read<quint16>(offset); }
    quint32 u32(qint64 offset) const { return read<quint32>(offset); }
    quint64 u64(qint64 offset) const { return read<quint64>(offset); }

    // The bytes from offset on, count of them; empty when out of bounds.
    QByteArrayView slice(qint64 offset, qint64 count) const
    {
        return has(offset, count) ? m_bytes.sliced(offset, count) : QByteArrayView();
    }

private:
    template<typename T>
    T read(qint64 offset) const
    {
        return has(offset, sizeof(T)) ? qFromLittleEndian<T>(m_bytes.data() + offset) : T(0);
    }

    QByteArrayView m_bytes;
};

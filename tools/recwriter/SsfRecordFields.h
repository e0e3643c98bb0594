// One frame record as the writer lays it out: fixed header, optional fields, payload.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class SsfRecordFields
{
public:
    int stream = 0;               // 0..7
    bool key = false;
    qint32 timeOffset = 0;        // milliseconds from the file start
    int otherFlagBits = 0;        // bits 3-5, uninterpreted
    bool extras = false;          // bit 6: extra byte and value
    quint8 extraByte = 0;
    qint32 extraValue = 0;
    bool withN = false;           // n not 0: two bytes, a 16-bit value and block A
    quint8 n = 1, nByte1 = 0, nByte2 = 0;
    quint16 nWord = 0;
    QByteArray blockA;
    QByteArray blockB;
    QByteArray payload;

    quint8 flags() const;
    // Bytes before the payload.
    int fixedHeaderSize(int version) const;
    // The whole record; empty when it does not fit the length field of the version
    // (16-bit below 30, at most 0x400000 bytes otherwise).
    QByteArray bytes(int version) const;
};

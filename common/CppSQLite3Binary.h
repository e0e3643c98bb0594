// Binary data in a NUL-free text form that can be stored in a text column.
#pragma once

class CppSQLite3Binary
{
public:
    CppSQLite3Binary();
    CppSQLite3Binary(const CppSQLite3Binary&) = delete;
    CppSQLite3Binary& operator=(const CppSQLite3Binary&) = delete;
    ~CppSQLite3Binary();

    void setBinary(const unsigned char* data, int length);
    void setEncoded(const unsigned char* text);

    const unsigned char* getEncoded();
    const unsigned char* getBinary();
    int getBinaryLength();

    unsigned char* allocBuffer(int length);
    void clear();

    // Bytes allocated for the current buffer.
    int bufferLength() const { return mnBufferLen; }

private:
    unsigned char* mpBuf = nullptr;
    int mnBinaryLen = 0;
    int mnBufferLen = 0;
    int mnEncodedLen = 0;
    bool mbEncoded = false;
};

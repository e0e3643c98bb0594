// Scoped write transaction: "begin immediate" on a connection in autocommit mode, a savepoint
// inside an open transaction; rolled back unless committed.
#pragma once

#include <QByteArray>

class CppSQLite3DB;

class CDBTransaction
{
public:
    // Throws CppSQLite3Exception when the transaction cannot be started.
    explicit CDBTransaction(CppSQLite3DB& db, const char* savepoint = "step");
    CDBTransaction(const CDBTransaction&) = delete;
    CDBTransaction& operator=(const CDBTransaction&) = delete;
    ~CDBTransaction();

    void commit();
    void rollback() noexcept;
    bool isOuter() const { return m_outer; }

private:
    CppSQLite3DB& m_db;
    QByteArray m_name;
    bool m_outer = false;
    bool m_done = false;
};

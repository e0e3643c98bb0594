#include "CDBTransaction.h"

#include "CppSQLite3DB.h"

// Writers take the write lock up front: a reader that later wants to write could be refused
// at once by SQLite's deadlock rule instead of waiting out the busy timeout.
CDBTransaction::CDBTransaction(CppSQLite3DB& db, const char* savepoint) : m_db(db), m_name(savepoint)
{
    if (m_db.IsAutoCommitOn()) {
        m_db.execDML("begin immediate;");
        m_outer = true;
    } else {
        m_db.execDML(("savepoint " + m_name + ";").constData());
    }
}

CDBTransaction::~CDBTransaction()
{
    rollback();
}

void CDBTransaction::commit()
{
    if (m_done)
        return;
    m_db.execDML(m_outer ? "commit;" : ("release " + m_name + ";").constData());
    m_done = true;
}

void CDBTransaction::rollback() noexcept
{
    if (m_done)
        return;
    m_done = true;
    try {
        // Some errors (disk full, I/O) already ended the transaction; then there is nothing to undo.
        if (m_outer) {
            if (!m_db.IsAutoCommitOn())
                m_db.execDML("rollback;");
        } else {
            m_db.execDML(("rollback to " + m_name + ";").constData());
            m_db.execDML(("release " + m_name + ";").constData());
        }
    } catch (...) {
    }
}

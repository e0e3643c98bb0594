/*
 * Builds the form and stops its timer when the dialog goes.
 */
#include "CDlgSplash.h"

CDlgSplash::CDlgSplash(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
}

CDlgSplash::~CDlgSplash()
{
    m_timer.stop();
}

void CDlgSplash::accept()
{
    QDialog::accept();
}

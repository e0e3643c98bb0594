// The one settings object of each program, and the globals of the family's file names.
#pragma once

#include <QObject>
#include <QString>

extern QString appName;
extern QString appName2;
extern QString iniPath;

class CConfiguration : public QObject
{
    Q_OBJECT
public:
    CConfiguration();
    ~CConfiguration() override;

    // Profile text of a branding code; -1 stands for oemCode.
    QString getOEMString(int code) const;

    int oemCode = 0;
    QString styleSheetText;
};

extern CConfiguration configuration;

#include "CConfiguration.h"

// Defined together so that static initialisation runs in this order.
QString appName = QStringLiteral("dravel");
QString appName2 = QStringLiteral("DRAVEL");
QString iniPath = QStringLiteral("dravel_config.ini");
CConfiguration configuration;

CConfiguration::CConfiguration() = default;
CConfiguration::~CConfiguration() = default;

QString CConfiguration::getOEMString(int code) const
{
    if (code == -1)
        code = oemCode;
    switch (code) {
    case 100: return QStringLiteral("ruvi");
    case 200:
    case 250: return QStringLiteral("vorn");
    case 210: return QStringLiteral("vorn_lumis");
    case 300:
    case 350: return QStringLiteral("ferrox");
    case 810: return QStringLiteral("tarn");
    case 820: return QStringLiteral("plovar");
    case 830: return QStringLiteral("nimbrel");
    case 840: return QStringLiteral("solvane");
    case 850: return QStringLiteral("zelt");
    case 860: return QStringLiteral("tovak");
    default: return QStringLiteral("standard");
    }
}

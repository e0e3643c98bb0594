// The settings object's branding profile, selection lists, detection classes, permission and
// administrator checks, and character-set choice.
#include "CConfiguration.h"

#include "UCUtility.h"

#include <QFile>

namespace {

// Comma-separated numbers; empty parts are skipped, parts that are no number give 0.
QList<int> indexList(const QString& text)
{
    // For example, "4,,x,9" gives 4, 0, 9.
    QList<int> list;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts)
        if (!part.isEmpty())
            list.append(part.toInt(nullptr, 10));
    return list;
}

// Takes the first name that contains the word anywhere, with case respected, so the order of the
// names decides between several matches. Without a match, index keeps the value it had before the
// call.
void findClass(const QStringList& names, const char* word, int& index)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).contains(QLatin1String(word), Qt::CaseSensitive)) {
            index = i;
            return;
        }
    }
}

QString textUpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

// Related codes share a profile: 200 and 250 both give "vorn", while 210 has its own. Unlisted
// codes fall back to "standard".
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

// Rebuilds both lists from REPORT_SELECT_SITE so that the same position in each belongs to one
// site. "a/b|c|" splits into "a/b", "c" and an empty tail, giving addresses a, c and MACs b,
// empty. A text without "|" leaves both lists empty.
void CConfiguration::parseIpMac()
{
    reportSiteIpList.clear();
    reportSiteMacList.clear();
    const QStringList entries = REPORT_SELECT_SITE.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // Every entry is closed by "|": the part after the last one is not an entry.
    for (int i = 0; i + 1 < entries.size(); ++i) {
        const QStringList pieces = entries.at(i).split(QLatin1Char('/'), Qt::KeepEmptyParts);
        reportSiteIpList.append(pieces.at(0));
        // An entry without "/" has no MAC address; keep the two lists in step.
        reportSiteMacList.append(pieces.size() > 1 ? pieces.at(1) : QString());
    }
}

// Turns the index texts into the lists that the isDetectionRule methods search, then reloads the
// class names. It must run again after DETECT_ANALYSIS_PATH or one of the three index texts
// changes, since the lookups never read those texts.
void CConfiguration::resetDetectList()
{
    detectNameList.clear();
    detectObjectList.clear();
    detectMaskingList.clear();
    detectNotifyList.clear();

    detectObjectList = indexList(DETECT_OBJ_INDEX);
    detectMaskingList = indexList(DETECT_MASKING_INDEX);
    detectNotifyList = indexList(DETECT_POPUP_INDEX);

    QFile names(DETECT_ANALYSIS_PATH + QStringLiteral("/ai_data.names"));
    if (names.open(QIODevice::ReadOnly)) {
        // A name's position is its class index, so blank lines are kept; dropping one would shift
        // every class after it.
        detectNameList = textUpToZero(names.readAll()).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        names.close();
    }

    findClass(detectNameList, "person", personClassIndex);
    findClass(detectNameList, "face", faceClassIndex);
    findClass(detectNameList, "car", carClassIndex);
}

// isEventSelected searches the list, not the text, so a new EVENT_SELECTED_INDEX counts only after
// this call.
void CConfiguration::resetEventSelectedList()
{
    eventSelectedList = indexList(EVENT_SELECTED_INDEX);
}

void CConfiguration::resetRiskEventSelectedList()
{
    riskEventSelectedList = indexList(RISK_EVENT_INDEX);
}

bool CConfiguration::isEventSelected(int index) const
{
    return eventSelectedList.contains(index);
}

bool CConfiguration::isRiskEventSelected(int index) const
{
    return riskEventSelectedList.contains(index);
}

bool CConfiguration::isDetectionRuleObject(int classIndex) const
{
    return detectObjectList.contains(classIndex);
}

bool CConfiguration::isDetectionRuleMasking(int classIndex) const
{
    return detectMaskingList.contains(classIndex);
}

bool CConfiguration::isDetectionRuleNotify(int classIndex) const
{
    return detectNotifyList.contains(classIndex);
}

bool CConfiguration::isDetectPerson(int classIndex) const
{
    return classIndex == personClassIndex;
}

// The modes are tried in a fixed order: all, person, selected; the first one switched on decides
// alone. The count matters only in person mode: with AI_EX_DETECT_PERSON_NUM at 2, one person
// gives false and two give true.
bool CConfiguration::isDetectObject(int classIndex, int count) const
{
    if (DETECT_ALL)
        return true;
    if (DETECT_PERSON)
        return classIndex == personClassIndex && count >= AI_EX_DETECT_PERSON_NUM;
    if (DETECT_SELECTED)
        return isDetectionRuleObject(classIndex);
    return false;
}

// DETECT_AUTO_MASKING gates every mode, even DETECT_ALL. After that the order is that of
// isDetectObject, but with no minimum count.
bool CConfiguration::isDetectMasking(int classIndex) const
{
    if (!DETECT_AUTO_MASKING)
        return false;
    if (DETECT_ALL)
        return true;
    if (DETECT_PERSON)
        return classIndex == personClassIndex;
    if (DETECT_SELECTED)
        return isDetectionRuleMasking(classIndex);
    return false;
}

// Same order of modes, with no switch of its own in front.
bool CConfiguration::isDetectNotify(int classIndex) const
{
    if (DETECT_ALL)
        return true;
    if (DETECT_PERSON)
        return classIndex == personClassIndex;
    if (DETECT_SELECTED)
        return isDetectionRuleNotify(classIndex);
    return false;
}

// An index outside the loaded names gives an empty string, which also covers a names file that
// could not be opened.
QString CConfiguration::getDetectName(int index) const
{
    return index >= 0 && index < detectNameList.size() ? detectNameList.at(index) : QString();
}

// Every bit of perm must be set. A mask of 3 grants PERM_LIVE (1) and PERM_PLAYBACK (2), but 32 &
// 3 is 0, so PERM_FAVORITE is refused.
bool CConfiguration::checkPermission(PERM perm) const
{
    return (perm & permissionMask) == perm;
}

void CConfiguration::setAdmin(bool admin)
{
    adminLogin = admin;
}

// In the "plovar" profile the answer is whatever setAdmin stored. In the others it is worked out
// from the remembered user name and written over adminLogin, so a value from setAdmin lasts only
// until the next call here.
bool CConfiguration::isAdmin()
{
    if (getOEMString(-1).indexOf(QLatin1String("plovar"), 0, Qt::CaseSensitive) != -1)
        return adminLogin;
    QString user = LAST_EL1;
    if (UCUtility::is_crypt_decode(user))
        user = UCUtility::crypt_decode(user);
    adminLogin = user == QLatin1String("admin");
    return adminLogin;
}

std::string CConfiguration::getCharacterSet(bool useLanguage) const
{
    // Language 2 counts only when the caller asks for it; every other combination gives EUC-KR.
    return useLanguage && LANGUAGE == 2 ? "BIG5" : "EUC-KR";
}

// Empty by design: nothing in these programs keeps an AI setting.
void CConfiguration::setAI(bool) {}

/*
 * Builds a page with two preview areas and gives both the same blank picture, chosen by the
 * configured OEM string. The form has to be set up before its buttons are connected and its
 * previews styled.
 */
#include "UFileConvert.h"

#include "CConfiguration.h"
#include "VantorResources.h"

UFileConvert::UFileConvert(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    VantorResources::init();
    m_form.setupUi(this);
    connect(m_form.pbConvert, &QPushButton::clicked, this, &UFileConvert::slotConvertClicked);
    connect(m_form.pbOpenFile, &QPushButton::clicked, this, &UFileConvert::slotOpenFile);

    const QString style = previewStyleSheet(configuration.getOEMString(-1));
    m_form.wgOriginalFile->setStyleSheet(style);
    m_form.wgConvertFile->setStyleSheet(style);
}

UFileConvert::~UFileConvert() = default;

// The match is on part of the text and on its case: "tarnow" contains "tarn" and gets that
// picture, while "Tarn" does not. A text with both "tarn" and "vorn" gets the first, and one
// without a known word, or an empty one, gets the general picture.
QString UFileConvert::previewStyleSheet(const QString& profile)
{
    // First match wins, in this order.
    if (profile.contains(QLatin1String("tarn"), Qt::CaseSensitive))
        return QStringLiteral("image: url(:/OSTREL/images/tarnow/blank_720.png);");
    if (profile.contains(QLatin1String("vorn"), Qt::CaseSensitive))
        return QStringLiteral("image: url(:/OSTREL/images/vorn/blank_720.png);");
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        return QStringLiteral("image: url(:/OSTREL/images/solvane/blank_720.png);");
    return QStringLiteral("image: url(:/OSTREL/images/blank_720.png);");
}

// Empty by design: the page shows the converter's form only.
void UFileConvert::slotOpenFile() {}

void UFileConvert::slotConvertClicked() {}

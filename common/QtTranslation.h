// Qt's own texts (file and folder choosers, the print dialog, their buttons) in the programs'
// language, from Qt's translations folder (QLibraryInfo::TranslationsPath).
#pragma once

// Installs Qt's translation for a language setting (1 Korean, any other English, which Qt speaks
// untranslated) in place of the one an earlier call installed. False when none is in effect.
bool installQtTranslation(int language);

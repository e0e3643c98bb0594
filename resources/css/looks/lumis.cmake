# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#1d1b26")
set(LOOK_PANEL "#26232f")
set(LOOK_BASE "#15131c")
set(LOOK_ALT "#1a1822")
set(LOOK_TEXT "#ece9f5")
set(LOOK_DIM "#a49fb8")
set(LOOK_BORDER "#3b3749")
set(LOOK_ACCENT "#8a6cff")
set(LOOK_SELECT "#5336c9")
set(LOOK_HOVER "#302c3b")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#131119")
set(LOOK_CHROME_TEXT "#ece9f5")
set(LOOK_CELL "#3b3749")
set(LOOK_MARK "#8a6cff")
set(LOOK_DISABLED "#6c6780")
set(LOOK_CALENDAR "#0f0e14")
set(LOOK_TOP "#e6e2f0")
set(LOOK_TOP_TEXT "#26232f")

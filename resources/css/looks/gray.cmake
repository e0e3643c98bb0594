# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#3b3f44")
set(LOOK_PANEL "#44494f")
set(LOOK_BASE "#2f3337")
set(LOOK_ALT "#363a3f")
set(LOOK_TEXT "#eef0f2")
set(LOOK_DIM "#b3b9bf")
set(LOOK_BORDER "#5a6168")
set(LOOK_ACCENT "#a9c2db")
set(LOOK_SELECT "#56708a")
set(LOOK_HOVER "#4d535a")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#2c3034")
set(LOOK_CHROME_TEXT "#eef0f2")
set(LOOK_CELL "#5a6168")
set(LOOK_MARK "#8fb4d9")
set(LOOK_DISABLED "#858c93")
set(LOOK_CALENDAR "#24272a")
set(LOOK_TOP "#1c1f22")
set(LOOK_TOP_TEXT "#eef0f2")

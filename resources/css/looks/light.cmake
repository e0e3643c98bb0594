# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#eef1f4")
set(LOOK_PANEL "#e2e7ec")
set(LOOK_BASE "#ffffff")
set(LOOK_ALT "#f5f7f9")
set(LOOK_TEXT "#1f2830")
set(LOOK_DIM "#55616d")
set(LOOK_BORDER "#b9c3cd")
set(LOOK_ACCENT "#2a78d6")
set(LOOK_SELECT "#174d91")
set(LOOK_HOVER "#d3dbe4")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#d5dce4")
set(LOOK_CHROME_TEXT "#1f2830")
set(LOOK_CELL "#c9d1da")
set(LOOK_MARK "#2a78d6")
set(LOOK_DISABLED "#77818b")
set(LOOK_CALENDAR "#1f262d")
set(LOOK_TOP "#1f2a36")
set(LOOK_TOP_TEXT "#ffffff")

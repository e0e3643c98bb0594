# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#211d1a")
set(LOOK_PANEL "#2b2622")
set(LOOK_BASE "#181512")
set(LOOK_ALT "#1e1a17")
set(LOOK_TEXT "#f3ece6")
set(LOOK_DIM "#b3a79c")
set(LOOK_BORDER "#463d35")
set(LOOK_ACCENT "#f28c28")
set(LOOK_SELECT "#a85808")
set(LOOK_HOVER "#352e29")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#16120f")
set(LOOK_CHROME_TEXT "#f3ece6")
set(LOOK_CELL "#463d35")
set(LOOK_MARK "#f28c28")
set(LOOK_DISABLED "#7a6e64")
set(LOOK_CALENDAR "#110e0c")
set(LOOK_TOP "#16120f")
set(LOOK_TOP_TEXT "#f3ece6")

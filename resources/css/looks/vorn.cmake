# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#17212b")
set(LOOK_PANEL "#1e2a36")
set(LOOK_BASE "#111920")
set(LOOK_ALT "#152029")
set(LOOK_TEXT "#e4edf3")
set(LOOK_DIM "#93a7b6")
set(LOOK_BORDER "#2e3f4e")
set(LOOK_ACCENT "#26b5a5")
set(LOOK_SELECT "#157066")
set(LOOK_HOVER "#253544")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#0f171e")
set(LOOK_CHROME_TEXT "#e4edf3")
set(LOOK_CELL "#34485a")
set(LOOK_MARK "#26b5a5")
set(LOOK_DISABLED "#5f7282")
set(LOOK_CALENDAR "#0c1217")
set(LOOK_TOP "#0f171e")
set(LOOK_TOP_TEXT "#e4edf3")

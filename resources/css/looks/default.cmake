# Colours of one look, filled into both programs' style sheets.
# BG window, PANEL bars and boxes, BASE fields and lists, HEADER table headers (white text on it),
# CELL and MARK schedule cells (none / set, as their legends), SELECT selected rows (white text).
# TOP the player's top bar, under the title the window paints in its branding's colour (orange;
# #21A7D3 solvane, #231F20 lumis on its own look, white on the light skin); TOP_TEXT marks on it.
set(LOOK_BG "#1e2329")
set(LOOK_PANEL "#262c33")
set(LOOK_BASE "#15191d")
set(LOOK_ALT "#1b2025")
set(LOOK_TEXT "#e6eaee")
set(LOOK_DIM "#9aa5b0")
set(LOOK_BORDER "#3a434d")
set(LOOK_ACCENT "#3d9be9")
set(LOOK_SELECT "#1d63a6")
set(LOOK_HOVER "#2e3640")
set(LOOK_HEADER "#000000")
set(LOOK_CHROME "#14181c")
set(LOOK_CHROME_TEXT "#e6eaee")
set(LOOK_CELL "#3a424b")
set(LOOK_MARK "#3d9be9")
set(LOOK_DISABLED "#6b747d")
set(LOOK_CALENDAR "#101316")
set(LOOK_TOP "#14181c")
set(LOOK_TOP_TEXT "#e6eaee")

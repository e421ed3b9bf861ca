# The game folders, bottom to top: each may include (and link) only the folders before it.
# scripts/check_layers.py reads this list; combat and story keep their places until they exist.
set(PELLWORTH_GAME_FOLDERS util player characters minigames combat story missions shell)

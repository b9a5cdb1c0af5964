// Keeps the game library non-empty until the game folders fill it.

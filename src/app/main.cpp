// main.cpp: STUB, replaced by the game's main block on SDL2.
int main() { return 0; }

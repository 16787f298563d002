// main.cpp: STUB simulator.
int main() { return 0; }

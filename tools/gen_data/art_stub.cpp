// art_stub.cpp: STUB, removed when the real artwork lands.
namespace tamsor::art { int StubArt() { return 0; } }

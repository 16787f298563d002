// synth_stub.cpp: STUB, removed when the real synthesizer lands.
namespace tamsor::synth { int StubSynth() { return 0; } }

// snapshot.cpp: writing a running game's state as little-endian fields, and reading it back
// with every field checked before anything is changed.
#include "shell/snapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "media/checksum.h"
#include "media/game_error.h"
#include "media/sound.h"
#include "shell/running_game.h"

namespace tamsor {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'M', 'S', 'O', 'R', 'S', 'N'};

// How far the cursor may lie from the screen: the simulator's scripts keep within this, and so
// does any window.
constexpr std::int64_t kPointLimit = 1'000'000'000;
// How far anything the game places by itself may lie from the screen (pieces, slots, the tray,
// the thumb): far beyond any place it ever uses, and far below where sums of them overflow.
constexpr std::int64_t kPlaceLimit = 1 << 20;
// Counts that go up by one a frame: a game would run for six months to reach this.
constexpr std::int64_t kCountLimit = 1 << 30;

// A new field in these records needs its place in the snapshot (Fields below) and in
// docs/snapshot.md; the sizes here are there to remind whoever adds one.
static_assert(sizeof(TPiece) == 36, "a piece field was added: give it its place in the snapshot");
static_assert(sizeof(TParticle) == 32,
              "a spark field was added: give it its place in the snapshot");
static_assert(sizeof(GameState) == 108 + sizeof(PieceTable) + sizeof(ParticlePool) + 8,
              "a state field was added: give it its place in the snapshot");

// A double's bits as they are (the page's standard library has no std::bit_cast yet).
std::uint64_t Bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
double FromBits(std::uint64_t b) {
  double v = 0.0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Which picture list the form's DXImagePuzzle points at.
enum PuzzleInUse : std::uint8_t { kNoPuzzle = 0, kPuzzle0 = 1, kPuzzle1 = 2 };

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The field visitors' side of writing.
  void Bool(const bool& v) { U8(v ? 1 : 0); }
  void I32(const std::int32_t& v) { U32(static_cast<std::uint32_t>(v)); }
  template <class Enum>
  void Enum32(const Enum& v) {
    I32(static_cast<std::int32_t>(v));
  }
  void F64(const double& v) { U64(Bits(v)); }
  void Random(const RandomGenerator& r) { U64(r.State()); }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads fields from bytes whose length was checked; a read past the end still only throws.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  std::uint8_t U8() { return Take(1)[0]; }
  std::uint32_t U32() {
    const std::uint8_t* p = Take(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    const std::uint8_t* p = Take(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
  }
  // The field visitors' side of reading. A flag byte other than 0 and 1 is kept as bad, for
  // the check to refuse.
  void Bool(bool& v) {
    const std::uint8_t b = U8();
    if (b > 1) badFlag_ = true;
    v = b == 1;
  }
  void I32(std::int32_t& v) { v = static_cast<std::int32_t>(U32()); }
  template <class Enum>
  void Enum32(Enum& v) {
    v = static_cast<Enum>(static_cast<std::int32_t>(U32()));
  }
  void F64(double& v) { v = FromBits(U64()); }
  void Random(RandomGenerator& r) { r.SetState(U64()); }
  std::size_t Offset() const { return at_; }
  bool BadFlag() const { return badFlag_; }

 private:
  const std::uint8_t* Take(std::size_t n) {
    if (in_.size() - at_ < n) throw media::GameError("truncated");
    const std::uint8_t* p = in_.data() + at_;
    at_ += n;
    return p;
  }
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool badFlag_ = false;
};

// Every field of the game state, in the snapshot's order; one list for writing and reading.
template <class IO, class State>
void Fields(IO& io, State& s) {
  io.I32(s.mouseX);
  io.I32(s.mouseY);
  io.Bool(s.mouseDown);
  io.Bool(s.holding);
  io.I32(s.heldSlotY);
  io.I32(s.trayOffset);
  io.I32(s.thumbGrab);
  io.I32(s.thumbState);
  io.I32(s.thumbPos);
  io.F64(s.thumbPosF);
  io.I32(s.piecesLeft);
  io.I32(s.pieceCount);
  io.I32(s.upArrowState);
  io.I32(s.downArrowState);
  io.I32(s.clickedButton);
  io.I32(s.hoverButtonX);
  io.Bool(s.menuRequested);
  io.Bool(s.autoPlace);
  io.Bool(s.showHint);
  io.Bool(s.musicOn);
  io.Bool(s.particlesOn);
  io.Bool(s.wobbleOn);
  io.I32(s.framesSinceClick);
  io.I32(s.clickDelay);
  io.Enum32(s.screen);
  io.I32(s.puzzleChoice);
  io.I32(s.transitionFrame);
  io.I32(s.transitionRows);
  io.I32(s.transitionAction);
  io.I32(s.introAlpha);
  io.Bool(s.dropPending);
  io.Bool(s.releaseHeldBack);
  io.Random(s.random);
  for (auto& p : s.pieces) {
    io.Enum32(p.state);
    io.I32(p.x);
    io.I32(p.y);
    io.I32(p.targetX);
    io.I32(p.targetY);
    io.I32(p.boardX);
    io.I32(p.boardY);
    io.I32(p.angle);
    io.I32(p.spin);
  }
  for (auto& p : s.particles) {
    io.I32(p.x);
    io.I32(p.y);
    io.I32(p.dx);
    io.I32(p.dy);
    io.I32(p.image);
    io.Bool(p.active);
    io.I32(p.alpha);
    io.I32(p.fade);
  }
}

// The bytes before the game state: magic, version, the lists' fingerprint, the frame count and
// the picture in use.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 * 4 + 8 + 1;
constexpr std::size_t kStateSize = 4 * 2 + 2 + 4 * 5 + 8 + 4 * 6 + 6 + 4 * 8 + 2 + 8 +
                                   kPieceTableSize * 9 * 4 + kParticleCount * (7 * 4 + 1);

// Why `s` (with `puzzle` and `frames`) cannot be run, or "" when it can.
std::string Refusal(const GameState& s, std::uint8_t puzzle, std::uint64_t frames,
                    int sparkImages) {
  std::string why;
  const auto in = [&why](const std::string& name, std::int64_t v, std::int64_t lo,
                         std::int64_t hi) {
    if (why.empty() && (v < lo || v > hi)) why = name + " is " + std::to_string(v);
  };
  if (frames > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return "the frame count is " + std::to_string(frames);
  }
  in("the picture in use", puzzle, kNoPuzzle, kPuzzle1);
  in("mouseX", s.mouseX, -kPointLimit, kPointLimit);
  in("mouseY", s.mouseY, -kPointLimit, kPointLimit);
  in("heldSlotY", s.heldSlotY, -kPlaceLimit, kPlaceLimit);
  in("trayOffset", s.trayOffset, -kPlaceLimit, kPlaceLimit);
  // The thumb follows the cursor by the grab: their difference must stay a 32-bit number.
  in("thumbGrab", s.thumbGrab, -kPointLimit - kPlaceLimit, kPointLimit + kPlaceLimit);
  in("thumbState", s.thumbState, 0, 2);
  in("thumbPos", s.thumbPos, -kPlaceLimit, kPlaceLimit);
  if (why.empty() && !(std::isfinite(s.thumbPosF) && std::fabs(s.thumbPosF) <= kPlaceLimit)) {
    why = "thumbPosF is " + std::to_string(s.thumbPosF);
  }
  in("pieceCount", s.pieceCount, 0, kPieceTableSize);
  in("piecesLeft", s.piecesLeft, 0, s.pieceCount);
  in("upArrowState", s.upArrowState, 0, 2);
  in("downArrowState", s.downArrowState, 0, 2);
  in("clickedButton", s.clickedButton, 0, 6);
  in("hoverButtonX", s.hoverButtonX, -kPlaceLimit, kPlaceLimit);
  in("framesSinceClick", s.framesSinceClick, 0, kCountLimit);
  in("clickDelay", s.clickDelay, 0, kCountLimit);
  in("screen", s.screen, kScreenMenu, kScreenIntroFadeOut2);
  in("puzzleChoice", s.puzzleChoice, 0, 1);
  // The shutter takes 21 frames and six rows; these bounds keep a damaged one short.
  in("transitionFrame", s.transitionFrame, -1, 64);
  in("transitionRows", s.transitionRows, 0, 64);
  in("transitionAction", s.transitionAction, kActionClose, kActionAbout);
  in("introAlpha", s.introAlpha, -4096, 4096);
  if (why.empty() && s.random.State() == 0) why = "the random generator's state is 0";
  for (int i = 0; i < kPieceTableSize && why.empty(); ++i) {
    const TPiece& p = s.pieces[static_cast<std::size_t>(i)];
    const std::string name = "piece " + std::to_string(i) + "'s ";
    // Only the pieces of the current puzzle have left the empty state.
    in(name + "state", p.state, kNoPiece, i < s.pieceCount ? kPlaced : kNoPiece);
    in(name + "x", p.x, -kPlaceLimit, kPlaceLimit);
    in(name + "y", p.y, -kPlaceLimit, kPlaceLimit);
    in(name + "targetX", p.targetX, -kPlaceLimit, kPlaceLimit);
    in(name + "targetY", p.targetY, -kPlaceLimit, kPlaceLimit);
    in(name + "boardX", p.boardX, -kPlaceLimit, kPlaceLimit);
    in(name + "boardY", p.boardY, -kPlaceLimit, kPlaceLimit);
    // Rocking turns at -5 and 5 and never passes them.
    in(name + "angle", p.angle, -5, 5);
    in(name + "spin", p.spin, -1, 1);
    if (why.empty() && std::abs(p.angle) == 5 && p.spin * p.angle > 0) {
      why = name + "spin is " + std::to_string(p.spin) + " at angle " + std::to_string(p.angle);
    }
  }
  for (int i = 0; i < kParticleCount && why.empty(); ++i) {
    const TParticle& p = s.particles[static_cast<std::size_t>(i)];
    const std::string name = "spark " + std::to_string(i) + "'s ";
    in(name + "image", p.image, 0, sparkImages - 1);
    in(name + "x", p.x, -kPointLimit - kPlaceLimit, kPointLimit + kPlaceLimit);
    in(name + "y", p.y, -kPointLimit - kPlaceLimit, kPointLimit + kPlaceLimit);
    in(name + "dx", p.dx, -256, 256);
    in(name + "dy", p.dy, -256, 256);
    in(name + "alpha", p.alpha, 0, 255);
    // A live spark fades, so it dies within 256 frames.
    in(name + "fade", p.fade, p.active ? 1 : 0, 255);
  }
  return why;
}

// A list's fingerprint: its items' sizes, settings and pixels, little-endian.
std::uint32_t ListFingerprint(const media::ImageList& list) {
  std::vector<std::uint8_t> head;
  Writer w(head);
  w.U32(static_cast<std::uint32_t>(list.Count()));
  std::uint32_t crc = media::Crc32(head);
  std::vector<std::uint8_t> swapped;
  for (const media::ImageItem& item : list.Items()) {
    head.clear();
    w.I32(item.width);
    w.I32(item.height);
    w.I32(item.patternWidth);
    w.I32(item.patternHeight);
    w.I32(item.skipWidth);
    w.I32(item.skipHeight);
    w.Bool(item.transparent);
    w.U32(item.transparentColor);
    w.U64(item.pixels.size());
    crc = media::Crc32(head, crc);
    std::span<const std::uint8_t> pixels(reinterpret_cast<const std::uint8_t*>(item.pixels.data()),
                                         item.pixels.size() * sizeof(std::uint32_t));
    if constexpr (std::endian::native != std::endian::little) {
      swapped.clear();
      Writer p(swapped);
      for (std::uint32_t v : item.pixels) p.U32(v);
      pixels = swapped;
    }
    crc = media::Crc32(pixels, crc);
  }
  return crc;
}

}  // namespace

const std::size_t kSnapshotSize = kHeaderSize + kStateSize + 4;

ListsFingerprint ComputeListsFingerprint(const TForm1& form) {
  return {ListFingerprint(form.DXImageList1), ListFingerprint(form.DXPuzzle0),
          ListFingerprint(form.DXPuzzle1), ListFingerprint(form.DXImageParticles)};
}

std::vector<std::uint8_t> TakeSnapshot(const RunningGame& game) {
  const TForm1& form = game.Form();
  std::vector<std::uint8_t> out;
  out.reserve(kSnapshotSize);
  Writer w(out);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(kSnapshotVersion);
  for (std::uint32_t crc : form.Fingerprint()) w.U32(crc);
  w.U64(game.Frames());
  w.U8(form.DXImagePuzzle == &form.DXPuzzle0   ? kPuzzle0
       : form.DXImagePuzzle == &form.DXPuzzle1 ? kPuzzle1
                                               : kNoPuzzle);
  Fields(w, game.State());
  w.U32(media::Crc32(out));
  return out;
}

void RestoreSnapshot(RunningGame& game, std::span<const std::uint8_t> bytes) {
  using media::GameError;
  TForm1& form = game.Form();
  if (!form.Timer1Enabled()) throw GameError("the game has not started");
  const std::size_t magicHere = std::min(bytes.size(), sizeof kMagic);
  if (magicHere > 0 && std::memcmp(bytes.data(), kMagic, magicHere) != 0) {
    throw GameError("not a snapshot of this game");
  }
  const std::string truncated = "truncated (" + std::to_string(bytes.size()) + " of " +
                                std::to_string(kSnapshotSize) + " bytes)";
  if (bytes.size() < sizeof kMagic + 4) throw GameError(truncated);
  Reader r(bytes);
  r.U64();
  const std::uint32_t version = r.U32();
  if (version > kSnapshotVersion) {
    throw GameError("made by a newer version of the game (snapshot version " +
                    std::to_string(version) + ")");
  }
  if (version == 0) throw GameError("not a snapshot of this game (version 0)");
  if (version != kSnapshotVersion) {
    throw GameError("made by an older version of the game (snapshot version " +
                    std::to_string(version) + ")");
  }
  if (bytes.size() < kSnapshotSize) throw GameError(truncated);
  if (bytes.size() > kSnapshotSize) {
    throw GameError("corrupt: " + std::to_string(bytes.size()) + " bytes where a snapshot has " +
                    std::to_string(kSnapshotSize));
  }
  const std::span<const std::uint8_t> body = bytes.first(kSnapshotSize - 4);
  if (media::Crc32(body) != Reader(bytes.subspan(kSnapshotSize - 4)).U32()) {
    throw GameError("corrupt: the checksum does not match the content");
  }
  ListsFingerprint lists{};
  for (std::uint32_t& crc : lists) crc = r.U32();
  if (lists != form.Fingerprint()) throw GameError("taken with other pictures");
  const std::uint64_t frames = r.U64();
  const std::uint8_t puzzle = r.U8();
  GameState s;
  Fields(r, s);
  if (r.BadFlag()) throw GameError("corrupt: a switch is neither on nor off");
  const std::string why = Refusal(s, puzzle, frames, form.DXImageParticles.Count());
  if (!why.empty()) throw GameError("corrupt: " + why);

  // Everything checked: from here nothing can fail.
  form.State() = s;
  form.DXImagePuzzle = puzzle == kPuzzle0   ? &form.DXPuzzle0
                       : puzzle == kPuzzle1 ? &form.DXPuzzle1
                                            : nullptr;
  game.frames_ = frames;
  // The intro draws on what the screen showed before: black, as at the start.
  media::Surface& back = form.Back();
  form.DXDraw1.BeforeWrites();
  std::fill(back.pixels.begin(), back.pixels.end(), 0u);
  back.WrittenDirectly();
  form.DXWaveList1.StopSound(media::kSoundMusic);
  if (s.musicOn && s.screen == kScreenGame) form.DXWaveList1.PlaySound(media::kSoundMusic);
}

bool GameOn(const GameState& s) {
  const bool playing = s.screen == kScreenGame && s.piecesLeft > 0 && !s.menuRequested;
  const bool dealing = s.transitionFrame > -1 && s.transitionAction == kActionNewGame;
  return playing || dealing;
}

}  // namespace tamsor

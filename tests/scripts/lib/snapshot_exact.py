"""snapshot_exact.py: a game saved at a frame and restored in a new tamsor-sim goes on exactly
as the game that was never interrupted.

    python3 snapshot_exact.py SIM SCRIPT WORK_DIR

SCRIPT is a whole session (the soak's player). The uninterrupted run is made twice: once to
find the cut frames (random ones, and ones inside a transition, with a piece held, with sparks
flying, on the intro, the menu and the about screen), once with the piece and spark tables after
every frame of the windows that follow the cuts, a save at each cut and a shot one frame after
each chosen cut (its state lines must still be the first run's: saving changes nothing). For
each cut a new process gives the platform's own state again (the clock's seed, the cursor, the keys, the focus), restores, and runs the rest of
the window (one cut runs to the end). Its state lines (sounds included) and tables must be the
uninterrupted run's, frame for frame, and its shot after one frame the same picture.
Exit status 0 when all agree; otherwise the first differing frame's two lines are printed.
"""
import concurrent.futures
import hashlib
import json
import os
import random
import subprocess
import sys
import time

WINDOW = 240  # frames compared after a cut: many times a transition, and a few gestures
LOOK = 3000  # the frames the chosen kinds of cut are looked for in
RANDOM_CUTS = 6
CUT_SEED = 20261215

sim, script_path, work = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
started = time.monotonic()


def took():
    return "%.1f s" % (time.monotonic() - started)


def read_script(path):
    """The script as (command, argument) steps with frame runs split into single frames."""
    steps = []
    with open(path) as f:
        for line in f:
            words = line.split("#")[0].split()
            if not words:
                continue
            if words[0] == "frames":
                steps.extend([("frame", None)] * int(words[1]))
            else:
                steps.append((words[0], words[1:]))
    return steps


def render(steps):
    """Steps back as script text, runs of frames joined again."""
    out = []
    run = 0
    for command, args in steps:
        if command == "frame":
            run += 1
            continue
        if run:
            out.append("frames %d" % run)
            run = 0
        out.append(" ".join([command] + list(args)))
    if run:
        out.append("frames %d" % run)
    return "\n".join(out) + "\n"


def run_sim(text, cwd):
    """Runs a script; returns its output lines. A failing run ends the test."""
    p = subprocess.run([sim], input=text.encode(), cwd=cwd, capture_output=True)
    if p.returncode != 0:
        sys.exit("tamsor-sim failed (status %d): %s" % (p.returncode, p.stderr.decode()[-2000:]))
    return p.stdout.decode().splitlines()


def frames_of(lines):
    """Each frame's state line and the tables printed after it, keyed by frame."""
    frames = {}
    current = None
    for line in lines:
        if line.startswith('{"frame":'):
            current = json.loads(line)["frame"]
            frames[current] = [line]
        elif current is not None:
            frames[current].append(line)
    return frames


steps = read_script(script_path)
frame_steps = [i for i, (c, _) in enumerate(steps) if c == "frame"]
total = len(frame_steps)

# ---- the cuts: the chosen kinds are found in the state lines of the session's start
look = min(total, LOOK)
first_run = {json.loads(l)["frame"]: l
             for l in run_sim(render(steps[:frame_steps[look - 1] + 1]), work)
             if l.startswith('{"frame":')}
states = {k: json.loads(l) for k, l in first_run.items()}
if len(states) != look:
    sys.exit("the uninterrupted run printed %d frames of %d" % (len(states), look))


def first(what, test, after=1):
    for k in range(after, look):
        if test(states[k]):
            return k
    sys.exit("the session's first %d frames never have a frame %s" % (look, what))


special = {
    "intro": first("on the intro", lambda s: s["screen"] >= 4 and s["introAlpha"] > 100),
    "intro, shutter closing": first("in the intro's shutter",
                                    lambda s: s["screen"] == 7 and s["transitionFrame"] == 4),
    "menu": first("on the menu", lambda s: s["screen"] == 1 and s["transitionFrame"] == -1),
    "about": first("on the about screen",
                   lambda s: s["screen"] == 3 and s["transitionFrame"] == -1),
    "shutter opening on a new game": first(
        "in a new game's shutter",
        lambda s: s["screen"] == 2 and s["transitionFrame"] > 12 and s["transitionAction"] == 2),
    "piece held": first("with a piece held",
                        lambda s: s["holding"] and s["screen"] == 2, after=look // 2),
    # A piece placed a frame ago: its burst of sparks is flying.
    "sparks flying": first("after a placement", lambda s: "play 5" in s["sounds"] and
                           s["particlesOn"], after=look // 2) + 1,
}
rng = random.Random(CUT_SEED)
cuts = {rng.randrange(3 * total // 4, 5 * total // 6): "the one to the end"}
for k in sorted(rng.sample(range(1, total), RANDOM_CUTS)):
    cuts.setdefault(k, "random")
for name, k in special.items():
    cuts[k] = name
to_end = min(k for k, name in cuts.items() if name == "the one to the end")
ends = {k: (total if k == to_end else min(total, k + WINDOW)) for k in cuts}
shot_cuts = {k for k, name in cuts.items() if name not in ("random", "the one to the end")}
print(took() + ": cuts: " + ", ".join("%d (%s)" % (k, cuts[k]) for k in sorted(cuts)))

# ---- the uninterrupted run with tables in the windows and shots one frame after the cuts
# The cut run to the end has its tables compared in its first window and its last frame; its
# state lines all the way.
in_window = {total}
for k in cuts:
    in_window.update(range(k + 1, min(total, k + WINDOW) + 1))
reference = []
frame = 0
for command, args in steps:
    reference.append((command, args))
    if command == "frame":
        frame += 1
        if frame in in_window:
            reference += [("pieces", []), ("particles", [])]
        if frame in cuts:
            # Saving is no step of the game: the run goes on as if it had not happened.
            reference.append(("save", ["cut-%d.snap" % frame]))
        if frame - 1 in shot_cuts:
            reference.append(("shot", ["ref-%d.png" % (frame - 1)]))
expected = {}
for k, lines in frames_of(run_sim(render(reference), work)).items():
    if k in first_run and lines[0] != first_run[k]:
        sys.exit("frame %d went another way in the run that saved:\n  %s\n  %s" %
                 (k, first_run[k], lines[0]))
    # The tables are kept as a digest: a whole session of them is too much to hold.
    expected[k] = (lines[0], hashlib.sha256("\n".join(lines[1:]).encode()).hexdigest())


print(took() + ": the uninterrupted run with tables and saves")


def reference_lines(k):
    """The uninterrupted run's lines of frame k again, whole."""
    upto = frame_steps[k - 1] + 1
    return frames_of(run_sim(render(steps[:upto] + [("pieces", []), ("particles", [])]),
                             work))[k]


# ---- each cut: save, then restore in a new process and run on
def check_cut(k):
    """Restores cut k in a new process and compares; returns what it has to say."""
    said = []
    cut_at = frame_steps[k - 1] + 1  # the steps up to and including frame k
    # The platform's own state at the cut, given again before the restore.
    platform = {}
    for command, args in steps[:cut_at]:
        if command in ("seed", "move", "focus"):
            platform[command] = (command, args)
        elif command == "key":
            platform["key " + args[0]] = (command, args)
    rest = list(platform.values()) + [("restore", ["cut-%d.snap" % k])]
    frame = k
    for command, args in steps[cut_at:]:
        if frame >= ends[k]:
            break
        rest.append((command, args))
        if command == "frame":
            frame += 1
            if frame in in_window:
                rest += [("pieces", []), ("particles", [])]
            if frame == k + 1 and k in shot_cuts:
                rest.append(("shot", ["got-%d.png" % k]))
    got = frames_of(run_sim(render(rest), work))
    if sorted(got) != list(range(k + 1, ends[k] + 1)):
        return ["the restored run printed frames %s..%s, not %d..%d" %
                (min(got, default=None), max(got, default=None), k + 1, ends[k])]
    for f in range(k + 1, ends[k] + 1):
        lines = got[f]
        if (lines[0], hashlib.sha256("\n".join(lines[1:]).encode()).hexdigest()) != expected[f]:
            want = reference_lines(f)
            which = next(i for i in range(3) if lines[i] != want[i])
            said.append("frame %d differs (%s):\n  uninterrupted: %s\n  restored:      %s" %
                        (f, ["state", "piece table", "spark table"][which], want[which][:2000],
                         lines[which][:2000]))
            break
    if k in shot_cuts:
        with open(os.path.join(work, "ref-%d.png" % k), "rb") as a, \
                open(os.path.join(work, "got-%d.png" % k), "rb") as b:
            if a.read() != b.read():
                said.append("the picture one frame after the restore differs from the "
                            "uninterrupted run's (got-%d.png, ref-%d.png)" % (k, k))
    return said


# Two at a time: the machine has two cores.
failures = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
    for k, said in zip(sorted(cuts), pool.map(check_cut, sorted(cuts))):
        print("%s: cut at %d (%s): frames %d..%d %s" %
              (took(), k, cuts[k], k + 1, ends[k], "DIFFER" if said else "the same"))
        for line in said:
            print("  " + line)
        failures += len(said)
sys.exit(1 if failures else 0)

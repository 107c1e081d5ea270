"""Shared pieces of the voice asset tools: the clip table, the exact WAV form
the program reads, level measurement and the pocketsphinx recogniser.

Only the Python standard library is used; the audio tools (sox, flite,
espeak-ng, festival, pocketsphinx) come from Debian packages.
"""

import array
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SAMPLE_RATE = 24000
ACCENTS = ["Global", "US", "UK", "JP", "RU", "IN"]

# Share of the ICAO and Number clips the recogniser must get right: nearly
# all for the English accents, and four in five where the foreign accent may
# cost it a few words (an operator must still copy them).
MIN_RECOGNISED = {"Global": 0.90, "US": 0.90, "UK": 0.90, "JP": 0.80, "RU": 0.80, "IN": 0.80}

ICAO = ["Alfa", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India",
        "Juliett", "Kilo", "Lima", "Mike", "November", "Oscar", "Papa", "Quebec", "Romeo",
        "Sierra", "Tango", "Uniform", "Victor", "Whiskey", "X-ray", "Yankee", "Zulu"]
LOCATION = ["America", "Boston", "Canada", "Denmark", "England", "Florida", "Germany",
            "Honolulu", "Italy", "Japan", "Kilowatt", "London", "Mexico", "Norway", "Ontario",
            "Portugal", "Quebec", "Radio", "Santiago", "Tokyo", "United", "Victoria",
            "Washington", "X-ray", "Yokohama", "Zanzibar"]
ALPHABET = {"D": "David", "E": "Edward", "G": "George", "H": "Henry", "K": "King",
            "O": "Ocean", "P": "Peter", "S": "Sugar", "T": "Tommy"}
NUMBER = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
COMMON = [("CQ", "C Q contest"),
          ("EXCH", "five nine"),
          ("5_9", "five nine"),
          ("ROGER_YOU_ARE_59", "roger, you are five nine"),
          ("TU_QRZ", "thank you, Q R Z?"),
          ("NR", "number?"),
          ("AGN", "again?"),
          ("BEFORE", "worked before"),
          ("NO_COPY", "sorry, no copy"),
          ("PORTABLE", "portable")]

# Length limits in seconds.
WORD_MIN_S, WORD_MAX_S = 0.2, 1.2
PHRASE_MAX_S = 2.5

# Level targets. The loudness of a clip is its active speech level: the RMS of
# the 10 ms frames that lie within ACTIVE_GATE_DB of the loudest frame.
TARGET_LEVEL_DBFS = -20.0
LEVEL_TOLERANCE_DB = 2.0
PEAK_LIMIT_DBFS = -1.0
ACTIVE_GATE_DB = 30.0
# Trimming: the sound starts and ends where a 2 ms frame comes within
# EDGE_GATE_DB of the loudest 2 ms frame.
EDGE_GATE_DB = 40.0
EDGE_PAD_S = 0.010
MAX_EDGE_SILENCE_S = 0.030
FADE_S = 0.005
# Clicks: a 1 ms window of the band above CLICK_HIGHPASS_HZ that stands
# CLICK_RISE_DB over the median of the windows 2 to 20 ms around it, has
# fallen by CLICK_DROP_DB 2 to 4 ms later (which tells a tick from the onset
# of a fricative or a burst) and is no more than CLICK_FLOOR_DB under the
# clip's active level.
CLICK_HIGHPASS_HZ = 6000.0
CLICK_RISE_DB = 30.0
CLICK_DROP_DB = 20.0
CLICK_FLOOR_DB = 30.0


class Clip:
    """One file of an accent directory."""

    def __init__(self, category, name, text, phrase):
        self.category = category
        self.name = name          # file name without .wav
        self.text = text          # English text spoken
        self.phrase = phrase      # True for Common phrases
        # What the recogniser should hear, in its dictionary's words.
        words = text.replace(",", " ").replace("?", " ").split()
        self.token = " ".join(_token(w) for w in words)

    @property
    def relpath(self):
        return f"{self.category}/{self.name}.wav"

    @property
    def key(self):
        return f"{self.category}/{self.name}"


def _token(word):
    """The recogniser's dictionary word for a clip word."""
    return {"Juliett": "juliet"}.get(word, word.lower())


def clips():
    out = []
    for word in ICAO:
        out.append(Clip("ICAO", word[0], word, False))
    for word in LOCATION:
        out.append(Clip("Location", word[0], word, False))
    for letter, word in ALPHABET.items():
        out.append(Clip("Alphabet", letter, word, False))
    for digit, word in enumerate(NUMBER):
        out.append(Clip("Number", str(digit), word, False))
    for name, text in COMMON:
        out.append(Clip("Common", name, text, True))
    return out


def recognised_clips():
    """The clips whose recognition the check demands: ICAO and Number."""
    return [c for c in clips() if c.category in ("ICAO", "Number")]


def word_clips():
    return [c for c in clips() if not c.phrase]


def phrase_clips():
    return [c for c in clips() if c.phrase]


# ---------------------------------------------------------------- packages

def ensure_packages(packages):
    """Installs the Debian packages that are missing (apt-get, via sudo when
    not root). Does nothing when all are installed."""
    missing = []
    for pkg in packages:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", pkg],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if "install ok installed" not in r.stdout:
            missing.append(pkg)
    if not missing:
        return
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    print("installing: " + " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = prefix + ["apt-get", "-o", "DPkg::Lock::Timeout=600"]
    if subprocess.run(apt + ["install", "-y", "--no-install-recommends"] + missing,
                      env=env).returncode != 0:
        subprocess.run(apt + ["update"], env=env, check=True)
        subprocess.run(apt + ["install", "-y", "--no-install-recommends"] + missing,
                       env=env, check=True)


# ---------------------------------------------------------------- WAV files

def write_wav(path, samples, rate=SAMPLE_RATE):
    """Writes 16-bit mono PCM with the canonical 44-byte header only."""
    data = array.array("h", samples)
    if sys.byteorder != "little":
        data.byteswap()
    raw = data.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(raw)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(raw))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + raw)
    os.replace(tmp, path)


def header_problems(blob):
    """Lists what is wrong with a file that should be the canonical form."""
    problems = []
    if len(blob) < 44:
        return ["shorter than a 44-byte header"]
    if blob[0:4] != b"RIFF" or blob[8:12] != b"WAVE":
        problems.append("not RIFF/WAVE")
    if struct.unpack_from("<I", blob, 4)[0] != len(blob) - 8:
        problems.append("RIFF size does not match the file length")
    if blob[12:16] != b"fmt " or struct.unpack_from("<I", blob, 16)[0] != 16:
        problems.append("no 16-byte fmt chunk right after WAVE")
    fmt = struct.unpack_from("<HHIIHH", blob, 20)
    if fmt != (1, 1, SAMPLE_RATE, SAMPLE_RATE * 2, 2, 16):
        problems.append("format is not PCM mono 24000 Hz 16-bit: %r" % (fmt,))
    if blob[36:40] != b"data":
        problems.append("data chunk does not follow fmt")
    size = struct.unpack_from("<I", blob, 40)[0]
    if size != len(blob) - 44 or size % 2:
        problems.append("data size %d does not match the file (%d bytes)" % (size, len(blob)))
    return problems


def read_samples(path):
    """Samples of a canonical file, as floats in [-1, 1)."""
    with open(path, "rb") as f:
        blob = f.read()
    data = array.array("h")
    data.frombytes(blob[44:44 + (len(blob) - 44) // 2 * 2])
    if sys.byteorder != "little":
        data.byteswap()
    return [s / 32768.0 for s in data]


# ---------------------------------------------------------------- levels

def db(x):
    return 20.0 * math.log10(x) if x > 0 else -200.0


def frame_rms(samples, frame):
    out = []
    for i in range(0, len(samples) - frame + 1, frame):
        acc = 0.0
        for s in samples[i:i + frame]:
            acc += s * s
        out.append(math.sqrt(acc / frame))
    return out


def active_level_db(samples, rate=SAMPLE_RATE):
    frames = frame_rms(samples, rate // 100)
    if not frames:
        return -200.0
    loud = max(frames)
    if loud <= 0:
        return -200.0
    gate = loud * 10 ** (-ACTIVE_GATE_DB / 20)
    active = [f for f in frames if f >= gate]
    return db(math.sqrt(sum(f * f for f in active) / len(active)))


def peak_db(samples):
    return db(max((abs(s) for s in samples), default=0.0))


def sound_bounds(samples, rate=SAMPLE_RATE):
    """(first, last) sample index of the sound, or None for silence."""
    frame = rate // 500
    frames = frame_rms(samples, frame)
    if not frames or max(frames) <= 0:
        return None
    gate = max(frames) * 10 ** (-EDGE_GATE_DB / 20)
    loud = [i for i, f in enumerate(frames) if f >= gate]
    return loud[0] * frame, (loud[-1] + 1) * frame


def edge_silence_s(samples, rate=SAMPLE_RATE):
    """Seconds of silence before and after the sound."""
    bounds = sound_bounds(samples, rate)
    if bounds is None:
        return len(samples) / rate, len(samples) / rate
    return bounds[0] / rate, (len(samples) - bounds[1]) / rate


# ---------------------------------------------------------------- clicks

def biquad(samples, b, a):
    """Direct form I filter with normalised coefficients (a[0] == 1)."""
    b0, b1, b2 = b
    _, a1, a2 = a
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def highpass(samples, freq, rate=SAMPLE_RATE):
    """Fourth-order Butterworth high-pass: two cascaded biquads."""
    w = 2 * math.pi * freq / rate
    cos_w, sin_w = math.cos(w), math.sin(w)
    for q in (0.5412, 1.3066):
        alpha = sin_w / (2 * q)
        a0 = 1 + alpha
        b = ((1 + cos_w) / 2 / a0, -(1 + cos_w) / a0, (1 + cos_w) / 2 / a0)
        a = (1.0, -2 * cos_w / a0, (1 - alpha) / a0)
        samples = biquad(samples, b, a)
    return samples


def clicks(samples, rate=SAMPLE_RATE, rise_db=CLICK_RISE_DB, drop_db=CLICK_DROP_DB):
    """Ticks inside a clip as (first sample, last sample, rise dB), one per
    tick; see CLICK_RISE_DB for what counts as one."""
    window, hop = rate // 1000, rate // 2000
    near, far, after = 4, 40, (4, 9)       # in hops: 2 ms, 20 ms, 2 to 4 ms
    high = highpass(samples, CLICK_HIGHPASS_HZ, rate)
    sums = [0.0]
    for x in high:
        sums.append(sums[-1] + x * x)
    levels = [db(math.sqrt((sums[i + window] - sums[i]) / window))
              for i in range(0, len(high) - window + 1, hop)]
    floor = active_level_db(samples, rate) - CLICK_FLOOR_DB
    found = []
    for i, level in enumerate(levels):
        if level < floor:
            continue
        around = levels[max(0, i - far):max(0, i - near + 1)] + levels[i + near:i + far + 1]
        if len(around) < far - near:
            continue                        # too short a clip to judge
        around.sort()
        rise = level - around[len(around) // 2]
        later = max(levels[i + after[0]:i + after[1]], default=-200.0)
        if rise < rise_db or level - later < drop_db:
            continue
        first, last = i * hop, i * hop + window
        if found and first <= found[-1][1]:
            found[-1] = (found[-1][0], last, max(found[-1][2], rise))
        else:
            found.append((first, last, rise))
    return found


# ---------------------------------------------------------------- recogniser

RECOGNISER_PACKAGES = ["pocketsphinx", "pocketsphinx-en-us", "sox"]
_MODEL = "/usr/share/pocketsphinx/model/en-us"


def recognise(paths, tokens):
    """Runs pocketsphinx over the clips with a closed grammar whose
    alternatives are `tokens` (words or word sequences) and returns the
    recognised text of each clip ('' when nothing)."""
    work = tempfile.mkdtemp(prefix="voxpile-asr-")
    try:
        ids = []
        for i, path in enumerate(paths):
            uid = "c%04d" % i
            subprocess.run(["sox", "-V1", "-R", "-D", path, "-t", "wavpcm", "-r", "16000", "-c", "1",
                            "-b", "16", "-e", "signed-integer",
                            os.path.join(work, uid + ".wav")], check=True)
            ids.append(uid)
        with open(os.path.join(work, "ctl"), "w") as f:
            f.write("\n".join(ids) + "\n")
        with open(os.path.join(work, "words.jsgf"), "w") as f:
            f.write("#JSGF V1.0;\ngrammar words;\npublic <word> = %s;\n"
                    % " | ".join(sorted(set(tokens))))
        hyp = os.path.join(work, "hyp")
        subprocess.run(["pocketsphinx_batch", "-hmm", os.path.join(_MODEL, "en-us"),
                        "-dict", os.path.join(_MODEL, "cmudict-en-us.dict"),
                        "-adcin", "yes", "-adchdr", "44", "-cepdir", work, "-cepext", ".wav",
                        "-ctl", os.path.join(work, "ctl"),
                        "-jsgf", os.path.join(work, "words.jsgf"),
                        "-hyp", hyp, "-logfn", os.devnull],
                       check=True, stdout=subprocess.DEVNULL)
        result = {}
        with open(hyp) as f:
            for line in f:
                text, _, rest = line.rpartition(" (")
                result[rest.split()[0]] = text.strip()
        return [result.get(uid, "") for uid in ids]
    finally:
        shutil.rmtree(work, ignore_errors=True)

"""Tests of the voice tools' own signal and spelling logic (no TTS needed).

Run: python3 -m unittest discover -s tools/voices -p 'test_*.py'
"""

import importlib.machinery
import importlib.util
import math
import os
import random
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import kana  # noqa: E402
import voicelib as vl  # noqa: E402

_loader = importlib.machinery.SourceFileLoader("make_voice_assets",
                                               os.path.join(HERE, "make-voice-assets"))
_spec = importlib.util.spec_from_loader(_loader.name, _loader)
mva = importlib.util.module_from_spec(_spec)
_loader.exec_module(mva)

RATE = vl.SAMPLE_RATE


def vowel(seconds=0.4, amp=0.1):
    """A voiced-speech stand-in: a few low harmonics and a little hiss."""
    rng = random.Random(7)
    return [amp * (math.sin(2 * math.pi * 150 * n / RATE) +
                   0.5 * math.sin(2 * math.pi * 450 * n / RATE) +
                   0.2 * math.sin(2 * math.pi * 1100 * n / RATE)) + 0.0005 * rng.uniform(-1, 1)
            for n in range(int(seconds * RATE))]


def with_step(samples, at, size):
    """The waveform jumps by `size` at sample `at` and stays shifted: a bad
    diphone join."""
    return samples[:at] + [s + size for s in samples[at:]]


def with_hiss(samples, start, seconds, amp):
    """Adds broadband noise from `start` on: the onset of a fricative."""
    rng = random.Random(3)
    out = list(samples)
    for n in range(start, min(len(out), start + int(seconds * RATE))):
        out[n] += amp * rng.uniform(-1, 1)
    return out


class ClickTest(unittest.TestCase):
    def test_what_counts_as_a_click(self):
        base = vowel()
        end = len(base)
        cases = [
            ("step in the middle", with_step(base, 4800, 0.15), [4800]),
            ("step 12 ms before the end", with_step(base, end - 288, 0.15), [end - 288]),
            ("two steps", with_step(with_step(base, 3000, 0.15), 7000, -0.15), [3000, 7000]),
            ("clean vowel", base, []),
            ("fricative onset", with_hiss(base, 4800, 0.08, 0.15), []),
            ("step far under the speech", with_step(base, 4800, 0.0001), []),
        ]
        for name, samples, where in cases:
            with self.subTest(name):
                found = vl.clicks(samples)
                self.assertEqual(len(found), len(where), found)
                for (first, last, _), at in zip(found, where):
                    self.assertLessEqual(first, at)
                    self.assertGreaterEqual(last, at)

    def test_declick_removes_the_tick_and_leaves_clean_speech_alone(self):
        base = vowel()
        self.assertEqual(mva.declick(base), base)
        clicked = with_step(base, 4800, 0.15)
        repaired = mva.declick(clicked)
        self.assertEqual(vl.clicks(repaired), [])
        # Only the surroundings of the join change, and the speech level stays.
        changed = [n for n, (a, b) in enumerate(zip(clicked, repaired)) if a != b]
        self.assertLess(changed[-1] - changed[0], RATE // 100)
        self.assertAlmostEqual(vl.active_level_db(repaired), vl.active_level_db(clicked),
                               delta=0.2)


class KanaTest(unittest.TestCase):
    def test_readings(self):
        cases = [
            # an unstressed u after a voiceless consonant at the end goes
            ("マイク", [(["m", "ay", "k"], 1)]),
            ("ゴルフ", [(["g", "ow"], 1), (["r", "uw", "f"], 0)]),
            # ...and between voiceless consonants, also after a held ッ
            ("シックス", [(["sh", "iy", "k", "s"], 1)]),
            # before a voiced consonant it stays, and so does a stressed one
            ("スリー", [(["s", "uw"], 1), (["r", "iy"], 0)]),
            ("キロ", [(["k", "iy"], 1), (["r", "ow"], 0)]),
            # unstressed vowels keep their full quality; ン takes the place of the next stop
            ("タンゴ", [(["t", "aa", "ng"], 1), (["g", "ow"], 0)]),
            ("ノ'ベンバー", [(["n", "ow"], 0), (["b", "eh", "m"], 1), (["b", "aa"], 0)]),
        ]
        for word, want in cases:
            with self.subTest(word):
                self.assertEqual([(ph, st) for ph, st in kana.syllables(word)], want)


if __name__ == "__main__":
    unittest.main()

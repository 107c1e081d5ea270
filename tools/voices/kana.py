"""Katakana to English (CMU/ARPAbet) phones.

An English voice given these pronunciations speaks the word the way the
katakana spells it: every consonant carries its own vowel, l and r merge,
v becomes b, vowels stay pure, and an unstressed i or u between voiceless
consonants or after one at the end of the word is devoiced (dropped), as in
Tokyo speech. A prime (') before a mora marks its stress; without one the
first mora is stressed.
"""

# Japanese has no reduced vowels: every mora keeps its full vowel.
VOWEL = {"a": "aa", "i": "iy", "u": "uw", "e": "eh", "o": "ow"}

_ROWS = {
    "": "アイウエオ", "k": "カキクケコ", "g": "ガギグゲゴ", "s": "サシスセソ", "z": "ザジズゼゾ",
    "t": "タチツテト", "d": "ダヂヅデド", "n": "ナニヌネノ", "h": "ハヒフヘホ", "b": "バビブベボ",
    "p": "パピプペポ", "m": "マミムメモ", "r": "ラリルレロ",
}
# mora -> (consonant phones, vowel letter)
MORA = {}
for cons, row in _ROWS.items():
    for kana, vowel in zip(row, "aiueo"):
        MORA[kana] = (cons.split() if cons else [], vowel)
# Consonants that change before some vowels.
MORA.update({
    "シ": (["sh"], "i"), "ジ": (["jh"], "i"), "チ": (["ch"], "i"), "ツ": (["t", "s"], "u"),
    "ヂ": (["jh"], "i"), "ヅ": (["z"], "u"), "フ": (["f"], "u"), "ヒ": (["hh"], "i"),
    "ヤ": (["y"], "a"), "ユ": (["y"], "u"), "ヨ": (["y"], "o"), "ワ": (["w"], "a"),
    "ヲ": ([], "o"), "ヴ": (["b"], "u"),
})
for kana in "ハヘホ":
    MORA[kana] = (["hh"], MORA[kana][1])

# Small kana: a glide that replaces the vowel of the mora before it.
SMALL_Y = {"ャ": "a", "ュ": "u", "ョ": "o"}
SMALL_V = {"ァ": "a", "ィ": "i", "ゥ": "u", "ェ": "e", "ォ": "o"}
# Consonants after which a short i or u is devoiced.
VOICELESS = {"k", "s", "sh", "t", "ch", "hh", "f", "p"}
# Consonants that take a y-glide as a palatal sound instead of adding y.
PALATAL = {"sh", "jh", "ch"}


def moras(word):
    """Splits a katakana word into (consonants, vowel, long, stressed) moras;
    ン and ッ come back as ("n", None) and ("q", None) codas."""
    out = []
    stress_next = False
    for ch in word:
        if ch == "'":
            stress_next = True
            continue
        if ch == "ー":
            if out and out[-1][1]:
                out[-1][2] = True
            continue
        if ch == "ン":
            out.append([["n"], None, False, False])
            continue
        if ch == "ッ":
            out.append([["q"], None, False, False])
            continue
        if ch in SMALL_Y and out and out[-1][1]:
            cons = out[-1][0]
            if not (cons and cons[-1] in PALATAL):
                out[-1][0] = cons + ["y"]
            out[-1][1] = SMALL_Y[ch]
            continue
        if ch in SMALL_V and out and out[-1][1]:
            if not out[-1][0] and out[-1][1] == "u":   # ウィ, ウェ, ウォ
                out[-1][0] = ["w"]
            out[-1][1] = SMALL_V[ch]                    # ファ, ティ, トゥ, シェ
            continue
        if ch not in MORA:
            raise ValueError("no reading for %r in %r" % (ch, word))
        cons, vowel = MORA[ch]
        out.append([list(cons), vowel, False, stress_next])
        stress_next = False
    return out


def devoiced(ms, i):
    """True when mora i keeps its consonant only: an unstressed short i or u
    after a voiceless consonant, before another one (ッ counts) or the end."""
    cons, vowel, long_, stressed = ms[i]
    if vowel not in ("i", "u") or long_ or stressed or not cons or cons[0] not in VOICELESS:
        return False
    if i + 1 == len(ms):
        return True
    nxt = ms[i + 1][0]
    return ms[i + 1][0] == ["q"] or bool(nxt) and nxt[0] in VOICELESS


def syllables(word):
    """Festival lexicon syllables: [([phones], stress), ...]."""
    ms = moras(word)
    if not any(m[3] for m in ms):
        for m in ms:
            if m[1]:
                m[3] = True
                break
    sylls = []
    for i, (cons, vowel, _, stressed) in enumerate(ms):
        if vowel is None:
            if not sylls:
                continue
            if cons == ["n"]:
                nxt = ms[i + 1][0] if i + 1 < len(ms) else []
                coda = "m" if nxt and nxt[0] in ("b", "p", "m") else \
                       "ng" if nxt and nxt[0] in ("k", "g") else "n"
                sylls[-1][0].append(coda)
            continue                      # ッ: the next consonant is just held
        if not cons and vowel == "i" and sylls and sylls[-1][0][-1] in ("eh", "aa"):
            # エイ and アイ are one diphthong
            ph, st = sylls[-1]
            sylls[-1] = (ph[:-1] + ["ey" if ph[-1] == "eh" else "ay"], max(st, int(stressed)))
            continue
        if sylls and devoiced(ms, i):
            sylls[-1][0].extend(cons)
            continue
        sylls.append((cons + [VOWEL[vowel]], 1 if stressed else 0))
    return sylls


def lexicon_entry(name, word):
    """A Festival (lex.add.entry ...) form that reads `name` as `word`."""
    body = " ".join("((%s) %d)" % (" ".join(ph), st) for ph, st in syllables(word))
    return "(lex.add.entry '(\"%s\" nil (%s)))" % (name, body)

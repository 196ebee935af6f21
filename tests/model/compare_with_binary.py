"""Runs the program and the reference model on the same random headless runs
and fails on the first field where their reports differ.

Usage: compare_with_binary.py VGADEMO_BINARY [SEED] [RUNS]
"""
import json
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_model  # noqa: E402

KEY_NAMES = ['a', 'space', 'f1', 'up', 'enter', '7', 'pgdn', 'tab', 'del', 'f12', 'z', 'backspace', 'home', 'esc']


def random_run(rng):
    """A key script with single keys, bursts past the buffer and long gaps."""
    keys, poll = [], 0
    for _ in range(rng.randint(1, 30)):
        poll += rng.choice([1, 1, 2, 5, 50, 300, 2000, 7000])
        keys.append(f'{poll}:{rng.choice(KEY_NAMES)}')
        if rng.random() < 0.1:
            keys += [f'{poll}:{rng.choice(KEY_NAMES)}' for _ in range(rng.randint(1, 20))]
    args = ['--headless', '--keys', ','.join(keys), '--max-polls', str(poll + rng.choice([1, 10, 1000, 20000]))]
    if rng.random() < 0.7:
        args += ['--polls-per-hundredth', str(rng.choice([1, 3, 17, 40, 200]))]
    if rng.random() < 0.5:
        args += ['--time', rng.choice(['23:59:58.00', '00:00:00.00', '12:34:56.78', '18:12:01.55'])]
    return args


def differences(model, program):
    found = [(k, model[k], program[k]) for k in ['end', 'effect', 'polls', 'rnd_state', 'last_key', 'palette']
             if model[k] != program[k]]
    # Cells compare as singles: the same bits, whatever the text.
    for name, value in model['cells'].items():
        if struct.pack('<f', float(value)) != struct.pack('<f', float(program['cells'][name])):
            found.append((name, value, program['cells'][name]))
    return found


def main():
    binary = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    rng = random.Random(seed)
    for number in range(runs):
        args = random_run(rng)
        result = subprocess.run([binary] + args + ['--report'], capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            print('run', number, 'exited', result.returncode, result.stderr, args)
            return 1
        model = reference_model.HeadlessModel(args)
        found = differences(model.report(model.run()), json.loads(result.stdout))
        if found:
            print('run', number, 'differs:', found[:5])
            print('arguments:', ' '.join(args))
            return 1
    print(f'{runs} runs, seed {seed}: the program and the model agree on every field')
    return 0


if __name__ == '__main__':
    sys.exit(main())

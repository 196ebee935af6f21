"""A second, independent account of the program's state, for comparison.

It follows the same steps as the program but keeps only what the report
shows: the generator, the polls and keys, the clock, the sequencer, the
common cells and the palette, with numbers rounded exactly as the program
must round them (singles on store, 64-bit significands in between), using
exact fractions. It draws nothing. compare_with_binary.py runs both on
random key scripts and reports any field on which they differ.
"""
import json
import struct
import sys
from fractions import Fraction

GENERATOR_MODULUS = 1 << 24
# The generator's state before the first reseed.
GENERATOR_START_STATE = 327680
HUNDREDTHS_PER_DAY = 24 * 60 * 60 * 100
# The clock's start when --time is not given: 12:00:00.00.
DEFAULT_START_HUNDREDTHS = 12 * 60 * 60 * 100
# The type-ahead buffer; a key that finds it full is dropped.
TYPE_AHEAD_CAPACITY = 15
ESCAPE_KEY = [27]

# Key names of --keys as the codes a poll returns: one code for a character,
# 0 and a scan code for an extended key.
KEY_CODES = {
    'space': [32], 'enter': [13], 'tab': [9], 'backspace': [8], 'esc': [27],
    'f1': [0, 59], 'f2': [0, 60], 'f3': [0, 61], 'f4': [0, 62], 'f5': [0, 63], 'f6': [0, 64],
    'f7': [0, 65], 'f8': [0, 66], 'f9': [0, 67], 'f10': [0, 68], 'f11': [0, 133], 'f12': [0, 134],
    'up': [0, 72], 'down': [0, 80], 'left': [0, 75], 'right': [0, 77],
    'home': [0, 71], 'end': [0, 79], 'pgup': [0, 73], 'pgdn': [0, 81], 'ins': [0, 82], 'del': [0, 83],
}

# The common cells, in report order. All start at 0 and are never reset.
CELL_NAMES = [
    'cellA', 'cellB', 'cellC', 'cellD', 'cellE', 'cellF', 'cellG', 'cellH', 'cellI',
    'cellJ', 'cellK', 'cellL', 'cellM', 'cellN', 'cellO', 'cellP', 'cellQ', 'cellR',
    'cellS', 'cellT', 'cellU', 'cellV', 'cellW', 'cellX', 'cellZ', 'cellAA',
]

# Attributes 0..15 as red, green, blue levels 0..63, before effect 3 changes any.
DEFAULT_PALETTE = [
    [0, 0, 0], [0, 0, 42], [0, 42, 0], [0, 42, 42],
    [42, 0, 0], [42, 0, 42], [42, 21, 0], [42, 42, 42],
    [21, 21, 21], [21, 21, 63], [21, 63, 21], [21, 63, 63],
    [63, 21, 21], [63, 21, 63], [63, 63, 21], [63, 63, 63],
]

# Effect 1's phases as the signs of their x and y moves; y grows downwards.
BOUNCE_MOVES = {'A': (1, -1), 'B': (1, 1), 'C': (-1, 1), 'D': (-1, -1)}

# Effect 4's wanderer moves by heading 1..4.
HEADING_MOVES = {1: (1, 1), 2: (1, -1), 3: (-1, 1), 4: (-1, -1)}

# Effect 5's paths 1..8: the first centre and the move at every step.
TRAIL_PATHS = {
    1: ((320, 0), (0, 3)), 2: ((320, 480), (0, -3)), 3: ((0, 240), (3, 0)), 4: ((640, 240), (-3, 0)),
    5: ((640, 0), (-3, 3)), 6: ((0, 0), (3, 3)), 7: ((640, 480), (-3, -3)), 8: ((0, 480), (3, -3)),
}


def round_to_significand(value, bits):
    """The nearest number with a significand of `bits` bits, ties to even.

    No exponent range: the program's numbers stay far from overflow and
    underflow, so only the significand's width matters.
    """
    value = Fraction(value)
    if value == 0:
        return value
    sign = -1 if value < 0 else 1
    magnitude = abs(value)
    # A first guess from the bit lengths, then corrected until
    # 2**exponent <= magnitude < 2**(exponent + 1).
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    # Scaled so that the significand's last bit is the units bit.
    scale = Fraction(2) ** (bits - 1 - exponent)
    scaled = magnitude * scale
    significand = scaled.numerator // scaled.denominator
    remainder = scaled - significand
    if remainder > Fraction(1, 2) or (remainder == Fraction(1, 2) and significand % 2 == 1):
        significand += 1
    return sign * Fraction(significand) / scale


def to_single(value):
    """Rounded as storing into a single rounds it."""
    return round_to_significand(value, 24)


def to_extended(value):
    """Rounded as an intermediate result with a 64-bit significand is."""
    return round_to_significand(value, 64)


def parse_time_of_day(text):
    """HH:MM:SS.CC as hundredths since midnight."""
    hours, minutes, rest = text.split(':')
    seconds, centiseconds = rest.split('.')
    return ((int(hours) * 60 + int(minutes)) * 60 + int(seconds)) * 100 + int(centiseconds)


def key_codes(name):
    """The codes a poll returns for the key --keys names."""
    if name in KEY_CODES:
        return KEY_CODES[name]
    assert len(name) == 1
    return [ord(name)]


def report_number(value):
    """A cell as the report writes it: a whole number as an int, any other as a float."""
    if isinstance(value, Fraction):
        if value.denominator == 1:
            return int(value)
        return float(value)
    return value


def trail_goes_on(path, x, y):
    """Whether effect 5's trail takes another step. The bounds are uneven on
    purpose: down to y < 400, up to y > 40, right to x < 600, left to x > 40."""
    if path in (1, 5, 6):
        return y < 400
    if path in (2, 7, 8):
        return y > 40
    if path == 3:
        return x < 600
    return x > 40


def sweep_goes_on(position, bound, step):
    """A sweep goes on while it has not passed its bound (inclusive); the step's sign gives its direction."""
    if step < 0:
        return position >= bound
    return position <= bound


def grown_by_a_tenth(radius):
    """Effect 8's growth: a tenth of the radius, plus the radius, each step at
    64 bits, rounded to a single only once the sum is formed."""
    return to_single(to_extended(to_extended(radius / 10) + radius))


class PollLimitReached(Exception):
    """Raised by poll number --max-polls: the run ends there."""


class KeyPressed(Exception):
    """Raised by a poll that took a key: the effect ends and the sequencer moves on."""


class HeadlessModel:
    """One headless run: built from the program's arguments, run() to its end, then report()."""

    def __init__(self, args):
        self.start_hundredths = DEFAULT_START_HUNDREDTHS
        self.polls_per_hundredth = 0
        self.max_polls = None
        self.keys_by_poll = {}
        self._parse_arguments(args)

        self.polls = 0
        self.key_buffer = []
        self.generator_state = GENERATOR_START_STATE
        self.cells = {name: 0 for name in CELL_NAMES}
        self.last_key = []
        self.effect = 0
        # None for the default palette, else the reds of attributes 10..15.
        self.palette_reds = None

        # Each effect's own variables; they keep their values from one visit to
        # the next. The window's bottom and right, the phase pass count and the
        # burst index are set again at every visit and start at 0 here only so
        # that all of them are named in one place.
        self.speed_range = 0  # the sequencer's, chosen at every start; effect 1 reads it
        self.step_x = 0
        self.step_y = 0
        self.restart_count = 0
        self.speck_count = 0
        self.trail_pass_count = 0
        self.window_top = 0
        self.window_left = 0
        self.window_bottom = 0
        self.window_right = 0
        self.phase_pass_count = 0
        self.ring_cycle_count = 0
        self.wipe_count = 0
        self.burst_index = 0
        self.ring_colour = 0

    def _parse_arguments(self, args):
        arguments = iter(args)
        for option in arguments:
            if option == '--headless':
                pass
            elif option == '--time':
                self.start_hundredths = parse_time_of_day(next(arguments))
            elif option == '--polls-per-hundredth':
                self.polls_per_hundredth = int(next(arguments))
            elif option == '--max-polls':
                self.max_polls = int(next(arguments))
            elif option == '--keys':
                # Keys scripted for the same poll keep their order.
                for item in next(arguments).split(','):
                    poll, name = item.split(':')
                    self.keys_by_poll.setdefault(int(poll), []).append(name)
            else:
                raise SystemExit('unknown ' + option)

    # ---------------- keyboard, clock and generator

    def poll(self):
        """One keyboard poll: this poll's scripted keys enter the buffer, then one key leaves it."""
        self.polls += 1
        for name in self.keys_by_poll.get(self.polls, []):
            if len(self.key_buffer) < TYPE_AHEAD_CAPACITY:
                self.key_buffer.append(key_codes(name))
        key = self.key_buffer.pop(0) if self.key_buffer else []
        self.last_key = key
        # The limit comes first: a key taken by the last poll ends the run as
        # max-polls, and shows only as last_key.
        if self.max_polls is not None and self.polls == self.max_polls:
            raise PollLimitReached()
        if key:
            raise KeyPressed()

    def timer(self):
        """Seconds since midnight as a single. The clock moves one hundredth
        every polls_per_hundredth polls, and never when that is 0."""
        if self.polls_per_hundredth:
            advanced = self.polls // self.polls_per_hundredth
        else:
            advanced = 0
        hundredths = (self.start_hundredths + advanced) % HUNDREDTHS_PER_DAY
        return to_single(Fraction(hundredths, 100))

    def randomize(self, seed):
        """Bits 8..23 of the state become the xor of the two high 16-bit words
        of the seed as a double; the low byte carries over."""
        bits = struct.unpack('<Q', struct.pack('<d', float(seed)))[0]
        high_words = ((bits >> 32) & 0xFFFF) ^ ((bits >> 48) & 0xFFFF)
        self.generator_state = high_words * 256 + (self.generator_state & 0xFF)

    def random_below(self, count):
        """Advances the generator; floor(rnd * count), so 0..count-1 (0 for a count of 0)."""
        self.generator_state = (self.generator_state * 16598013 + 12820163) % GENERATOR_MODULUS
        return (self.generator_state * count) >> 24

    def reseed_from_clock(self):
        """Reseeds from the clock, as every effect does at the start of each pass."""
        self.randomize(self.timer())

    # ---------------- effects

    def sweep(self, start, bound, step, polled):
        """Effects 3 and 12 sweep in cellE: it takes each position from start by
        step until past bound, with a poll before each when polled."""
        cells = self.cells
        cells['cellE'] = start
        while sweep_goes_on(cells['cellE'], bound, step):
            if polled:
                self.poll()
            cells['cellE'] += step

    def start_program(self):
        """The start sequence: the speed range is chosen afresh every time, then effect 1 runs."""
        self.reseed_from_clock()
        self.speed_range = self.random_below(99) + 1
        self.effect = 1
        self.run_bouncing_shapes()

    def run_bouncing_shapes(self):
        """Effect 1: a shape bouncing diagonally off four limits; after 40
        phases a new shape starts at the same speeds.

        Phases: A right-up, B right-down, C left-down, D left-up.
        """
        cells = self.cells
        shape_x = 'cellA'
        shape_y = 'cellB'
        shape_size = 'cellC'
        phase_count = 'cellD'
        # Not set at entry: the first copies go on from whatever colour the last
        # effect to write cellE left there.
        shape_colour = 'cellE'

        def place_shape():
            """A new shape; returns its limits (left, right, top, bottom)."""
            cells[shape_x] = self.random_below(200) + self.random_below(25)
            cells[shape_y] = self.random_below(300) + self.random_below(2)
            cells[shape_size] = self.random_below(12) + self.random_below(12)
            cells[phase_count] = 0
            size = cells[shape_size]
            return 2 * size, 640 - 2 * size, 2 * size, 480 - 2 * size

        def phase_holds(phase):
            x = cells[shape_x]
            y = cells[shape_y]
            if phase == 'A':
                return y > top and x < right
            if phase == 'B':
                return x < right and y < bottom
            if phase == 'C':
                return y < bottom and x > left
            return x > left and y > top

        def next_phase(phase):
            """The phase after a limit was met: the shape turns off the limit it met."""
            x = cells[shape_x]
            y = cells[shape_y]
            if phase == 'A':
                return 'B' if y <= top else 'D'
            if phase == 'B':
                return 'C' if x >= right else 'A'
            if phase == 'C':
                return 'D' if y >= bottom else 'B'
            return 'A' if x <= left else 'C'

        self.poll()
        # Chosen only until valid, so the speeds hold for the whole program run.
        while self.step_x == self.step_y or self.step_y == 0 or self.step_x == 0:
            self.step_y = self.random_below(6) + self.random_below(self.speed_range)
            self.step_x = self.random_below(6) + self.random_below(self.speed_range // 2)
        left, right, top, bottom = place_shape()
        phase = 'A'
        while True:
            cells[phase_count] += 1
            while phase_holds(phase):
                self.poll()
                cells[shape_colour] += 1
                if cells[shape_colour] > 15:
                    cells[shape_colour] = 0
                sign_x, sign_y = BOUNCE_MOVES[phase]
                cells[shape_x] += sign_x * self.step_x
                cells[shape_y] += sign_y * self.step_y
            if cells[phase_count] > 40:
                self.poll()
                self.restart_count += 1
                left, right, top, bottom = place_shape()
                phase = 'A'
            else:
                phase = next_phase(phase)

    def run_centre_fans(self):
        """Effect 2: fans of lines through the centre. The x ends slide towards
        and past each other while the y ends slide apart."""
        cells = self.cells
        # Left in cellC for effect 3, whose first erase takes it as its spacing.
        slide_x = 'cellC'
        slide_y = 'cellD'
        fan_line_colour = 'cellF'
        while True:
            self.reseed_from_clock()
            half_width = self.random_below(300) + 1
            half_height = self.random_below(200) + 1
            cells[slide_x] = self.random_below(4) + 1
            cells[slide_y] = self.random_below(4) + 1
            cells[fan_line_colour] = self.random_below(15) + 1
            end_one_x = 320 - half_width
            end_two_x = 320 + half_width
            end_one_y = 240 - half_height
            end_two_y = 240 + half_height
            while end_one_x < 640 and end_two_x > 0 and end_one_y > 0 and end_two_y < 480:
                self.poll()
                end_two_x -= cells[slide_x]
                end_one_x += cells[slide_x]
                end_one_y -= cells[slide_y]
                end_two_y += cells[slide_y]

    def erase_four_fans(self):
        """Effect 3's erase: four unpolled sweeps, then attributes 10..15 take
        shades of red (after a spacing of 2) or their defaults."""
        cells = self.cells
        erase_interval = 'cellG'
        passes_since_erase = 'cellH'
        # Still the previous pass's spacing; in a visit's first pass, effect 2's.
        spoke_step = 'cellC'
        cells[passes_since_erase] = 0
        self.reseed_from_clock()
        cells[erase_interval] = self.random_below(10) + 1
        # A spacing of 1 would make a step of 0 and a sweep without end.
        erase_step = cells[spoke_step] - 1
        if erase_step == 0:
            erase_step = 1
        self.sweep(1, 480, erase_step, polled=False)
        self.sweep(1, 640, erase_step, polled=False)
        self.sweep(480, 1, -erase_step, polled=False)
        self.sweep(640, 1, -erase_step, polled=False)
        if cells[spoke_step] == 2:
            reds = []
            for _attribute in range(10, 16):
                self.reseed_from_clock()
                reds.append(self.random_below(63) + 1)
            self.palette_reds = reds
        else:
            self.palette_reds = None

    def run_four_fans(self):
        """Effect 3: passes of four line fans about the centre, with an erase every few passes."""
        cells = self.cells
        erase_interval = 'cellG'
        # Not set at entry: effect 9 leaves its tally here, and a count already
        # past the interval never meets it, so that visit has no erase.
        passes_since_erase = 'cellH'
        fan_colour = 'cellF'
        spoke_step = 'cellC'
        edge_inset = 'cellI'
        # Drawn on from the sequence as it stands, without a reseed.
        cells[erase_interval] = self.random_below(10) + 1
        while True:
            self.reseed_from_clock()
            cells[passes_since_erase] += 1
            if cells[passes_since_erase] == cells[erase_interval]:
                self.erase_four_fans()
            cells[fan_colour] = self.random_below(15) + 1
            cells[spoke_step] = self.random_below(5) + 2
            cells[edge_inset] = self.random_below(200) + 1
            self.random_below(225)  # the hub offset, which only moves the drawing
            step = cells[spoke_step]
            # The upper fan is never polled.
            self.sweep(1, 640, step, polled=False)
            self.reseed_from_clock()
            self.random_below(16)  # the side fans' colour, for the drawing only
            # The right, lower and left fans.
            self.sweep(1, 480, step, polled=True)
            self.sweep(640, 1, -step, polled=True)
            self.sweep(480, 1, -step, polled=True)

    def run_specks_and_wanderer(self):
        """Effect 4: one random speck a pass; after every 200 a point wanders
        diagonally to an edge."""
        cells = self.cells
        speck_x = 'cellJ'
        speck_y = 'cellK'
        speck_colour = 'cellF'
        wanderer_pause = 'cellL'
        # Effect 3, which always runs just before, may have left red shades.
        self.palette_reds = None
        while True:
            self.poll()
            self.reseed_from_clock()
            self.speck_count += 1
            cells[speck_x] = self.random_below(640) + 1
            cells[speck_y] = self.random_below(480) + 1
            cells[speck_colour] = self.random_below(15) + 1
            if self.speck_count == 200:
                # The wanderer draws on from the speck's sequence, not reseeded,
                # and is never polled, so a key waits until it reaches an edge.
                self.speck_count = 0
                wanderer_x = self.random_below(640) + 1
                wanderer_y = self.random_below(480) + 1
                heading = self.random_below(4) + 1
                move_x, move_y = HEADING_MOVES[heading]
                while 1 < wanderer_x < 640 and 1 < wanderer_y < 480:
                    # The pause at every step counts 1..5 and stops at 6.
                    cells[wanderer_pause] = 6
                    wanderer_x += move_x
                    wanderer_y += move_y

    def run_circle_trails(self):
        """Effect 5: pass after pass, a trail of growing circles along one of
        eight paths; every 25th pass clears the screen and starts the count again."""
        cells = self.cells
        trail_radius = 'cellH'
        # Effect 6 steps its line colours on from the colour left here.
        trail_colour = 'cellF'
        radius_growth = 'cellG'
        trail_path = 'cellL'
        trail_x = 'cellN'
        trail_y = 'cellM'
        while True:
            self.trail_pass_count += 1
            if self.trail_pass_count == 25:
                self.trail_pass_count = 0
            cells[trail_radius] = 1
            self.reseed_from_clock()
            # The clearing pass and the four after it never draw in black; the
            # other twenty may.
            if self.trail_pass_count < 5:
                cells[trail_colour] = self.random_below(15) + 1
            else:
                cells[trail_colour] = self.random_below(15)
            cells[radius_growth] = self.random_below(2) + 1
            radius_limit = self.random_below(150) + 25
            cells[trail_path] = self.random_below(8) + 1
            path = cells[trail_path]
            (first_x, first_y), (move_x, move_y) = TRAIL_PATHS[path]
            cells[trail_x] = first_x
            cells[trail_y] = first_y
            while trail_goes_on(path, cells[trail_x], cells[trail_y]):
                self.poll()
                cells[trail_radius] += cells[radius_growth]
                if cells[trail_radius] > radius_limit:
                    cells[trail_radius] = 1
                cells[trail_x] += move_x
                cells[trail_y] += move_y

    def window_step(self):
        """Opens one of effect 6's phases: the window's four edges move inwards
        and it is filled in black, or, once it has closed, it opens out to the
        whole screen again. Never polls."""
        cells = self.cells
        bottom_step = 'cellI'
        fill_x = 'cellE'
        self.phase_pass_count = 0
        self.reseed_from_clock()
        top_step = self.random_below(150) + 1
        cells[bottom_step] = self.random_below(150) + 1
        left_step = self.random_below(150) + 1
        right_step = self.random_below(150) + 1
        self.window_top += top_step
        self.window_bottom -= cells[bottom_step]
        self.window_left += left_step
        self.window_right -= right_step
        if self.window_top > self.window_bottom or self.window_left > self.window_right:
            self.window_right = 640
            self.window_left = 0
            self.window_top = 0
            self.window_bottom = 480
        else:
            # The fill runs across to the right edge and stops one past it.
            cells[fill_x] = self.window_right + 1

    def run_shrinking_window(self):
        """Effect 6: 399 random lines, then 399 random circles, and so on; each
        phase opens with a window step."""
        cells = self.cells
        line_x1 = 'cellA'
        line_y1 = 'cellB'
        # Not set at entry: the first line steps on from effect 5's colour.
        draw_colour = 'cellF'
        pause_count = 'cellO'
        circle_x = 'cellJ'
        circle_y = 'cellK'
        circle_radius = 'cellC'
        # The top and left edges go on from the last visit; these two start over.
        self.window_bottom = 480
        self.window_right = 640
        self.window_step()
        phase = 'line'
        while True:
            self.poll()
            self.reseed_from_clock()
            self.phase_pass_count += 1
            if self.phase_pass_count == 400:
                # Pass 400 draws nothing: it opens the other phase.
                self.window_step()
                phase = 'circle' if phase == 'line' else 'line'
            elif phase == 'line':
                cells[line_x1] = self.random_below(640) + 1
                self.random_below(640)  # the line's other x, for the drawing only
                cells[line_y1] = self.random_below(480) + 1
                self.random_below(480)  # and its other y
                cells[draw_colour] += 1
                if cells[draw_colour] > 15:
                    cells[draw_colour] = 0
                # The pause before every line counts 1..30 and stops at 31.
                cells[pause_count] = 31
            else:
                cells[circle_x] = self.random_below(640) + 1
                cells[circle_y] = self.random_below(480) + 1
                cells[draw_colour] = self.random_below(15) + 1
                cells[circle_radius] = self.random_below(100) + 1

    def run_diagonal_squares(self):
        """Effect 7: runs of nested squares with opposite corners on the diagonal x = y."""
        cells = self.cells
        square_colour = 'cellF'
        square_a = 'cellN'
        # Effect 1 takes its first colour from here, as the last run moved it.
        square_b = 'cellE'
        grow_step = 'cellC'
        square_mode = 'cellO'
        sum_limit = 'cellD'
        while True:
            self.reseed_from_clock()
            cells[square_colour] = self.random_below(16)
            cells[square_a] = self.random_below(639) + 1
            cells[square_b] = self.random_below(100) + 1
            cells[grow_step] = self.random_below(4) + 1
            cells[square_mode] = self.random_below(4) + 1
            cells[sum_limit] = self.random_below(640)
            # Modes 1 and 2 move up, 3 and 4 down; 1 and 3 by the grow step, 2 and 4 by 2.
            step = {1: cells[grow_step], 2: 2, 3: -cells[grow_step], 4: -2}[cells[square_mode]]
            # Both numbers take the same step, so their difference never changes
            # and only the sum can end the run.
            while (abs(cells[square_a] - cells[square_b]) > 1
                   and abs(cells[square_a] + cells[square_b]) < cells[sum_limit]):
                self.poll()
                cells[square_b] += step
                cells[square_a] += step

    def run_ring_ripples(self):
        """Effect 8: rings grow a tenth at a time about one centre until the next
        would meet an edge, then the same count grows about a second centre."""
        cells = self.cells
        ring_x1 = 'cellP'
        ring_y1 = 'cellQ'
        ring_radius1 = 'cellR'
        ring_x2 = 'cellS'
        ring_y2 = 'cellT'
        ring_radius2 = 'cellU'
        ring_colour1 = 'cellV'
        ring_colour2 = 'cellW'

        def bounds_hold():
            """Only the first centre and radius are tested: the second rings
            follow the first ones' count, wherever their centre lies."""
            x = cells[ring_x1]
            y = cells[ring_y1]
            radius = cells[ring_radius1]
            return x + radius < 640 and y + radius < 480 and x - radius > 1 and y - radius > 1

        while True:
            self.reseed_from_clock()
            cells[ring_x1] = self.random_below(639) + 1
            cells[ring_y1] = self.random_below(479) + 1
            cells[ring_radius1] = Fraction(self.random_below(5) + 1)
            cells[ring_x2] = self.random_below(639) + 1
            cells[ring_y2] = self.random_below(479) + 1
            cells[ring_radius2] = Fraction(self.random_below(5) + 1)
            cells[ring_colour1] = self.random_below(15) + 1
            cells[ring_colour2] = self.random_below(15) + 1
            start_radius1 = cells[ring_radius1]
            self.ring_cycle_count += 1
            if self.ring_cycle_count == 40:
                self.ring_cycle_count = 0
            # Growing.
            while bounds_hold():
                self.poll()
                cells[ring_radius1] = grown_by_a_tenth(cells[ring_radius1])
            # Erasing: the first rings again from their start, so the test passes
            # exactly as often as it did while growing.
            cells[ring_radius1] = start_radius1
            while bounds_hold():
                self.poll()
                cells[ring_radius2] = grown_by_a_tenth(cells[ring_radius2])
                cells[ring_radius1] = grown_by_a_tenth(cells[ring_radius1])

    def run_closing_squares(self):
        """Effect 9: squares with corners (a, b) and (b, a), a rising and b
        falling, so they close on the diagonal and open out again."""
        cells = self.cells
        corner_b = 'cellX'
        outline_colour = 'cellF'
        close_step = 'cellL'
        # Plays no part here; effect 3 reads it as its pass count.
        square_tally = 'cellH'
        while True:
            self.reseed_from_clock()
            corner_a = self.random_below(640) + 1
            cells[corner_b] = self.random_below(640) + 1
            cells[outline_colour] = self.random_below(16)
            cells[close_step] = self.random_below(4) + 2
            cells[square_tally] = self.random_below(20) + 1
            while corner_a < 640 and cells[corner_b] > 1:
                self.poll()
                corner_a += cells[close_step]
                cells[corner_b] -= cells[close_step]
                cells[square_tally] += cells[close_step]

    def run_sliding_lines(self):
        """Effect 10: two families of lines whose ends slide in opposite
        directions; now and then a cycle opens with a wipe from the centre."""
        cells = self.cells
        h_start_x = 'cellP'
        h_start_y = 'cellQ'
        h_end_x = 'cellR'
        h_end_y = 'cellZ'
        h_colour = 'cellV'
        v_start_x = 'cellS'
        v_start_y = 'cellT'
        v_end_x = 'cellU'
        v_end_y = 'cellAA'
        v_colour = 'cellW'
        wipe_end = 'cellE'
        while True:
            self.reseed_from_clock()
            cells[h_start_x] = self.random_below(639) + 1
            cells[h_start_y] = self.random_below(479) + 1
            cells[h_end_x] = self.random_below(639) + 1
            cells[h_end_y] = self.random_below(479) + 1
            h_step = self.random_below(5) + 2
            cells[h_colour] = self.random_below(16)
            cells[v_start_x] = self.random_below(639) + 1
            cells[v_start_y] = self.random_below(479) + 1
            cells[v_end_x] = self.random_below(639) + 1
            cells[v_end_y] = self.random_below(479) + 1
            v_step = self.random_below(5) + 2
            cells[v_colour] = self.random_below(16)
            if cells[h_colour] == 0 and cells[v_colour] < 5:
                # The wipe's four sweeps never poll, and only the last, from 640
                # down by h_step, decides where wipe_end is left (0 or -2).
                position = 640
                while position >= 1:
                    position -= h_step
                cells[wipe_end] = position
                self.wipe_count += 1
            # A cycle whose families draw nothing polls nothing either.
            while cells[h_start_x] < 640 and cells[h_end_x] > 1:
                self.poll()
                cells[h_start_x] += h_step
                cells[h_end_x] -= h_step
            while cells[v_start_y] < 480 and cells[v_end_y] > 1:
                self.poll()
                cells[v_start_y] += v_step
                cells[v_end_y] -= v_step

    def run_paired_fans(self):
        """Effect 11: bursts of line pairs from two anchors to shared random
        end points, in groups of 1 to 4 bursts."""
        cells = self.cells
        burst_count = 'cellL'
        anchor_a_x = 'cellR'
        anchor_a_y = 'cellZ'
        anchor_b_x = 'cellU'
        anchor_b_y = 'cellAA'
        ray_colour = 'cellF'
        end_x = 'cellN'
        end_y = 'cellM'

        def start_burst_group():
            """A new group, and how many bursts it keeps together on the screen."""
            self.reseed_from_clock()
            cells[burst_count] = self.random_below(4) + 1
            self.burst_index = 0

        start_burst_group()
        while True:
            self.reseed_from_clock()
            cells[end_x] = 0
            cells[end_y] = 0
            cells[anchor_a_x] = self.random_below(639) + 1
            cells[anchor_a_y] = self.random_below(479) + 1
            cells[anchor_b_x] = self.random_below(639) + 1
            cells[anchor_b_y] = self.random_below(479) + 1
            cells[ray_colour] = self.random_below(15) + 1
            # The reseed before every end point means that while the clock stands
            # still the end points repeat; the pair that lands on x 320 or 321
            # is the burst's last.
            while cells[end_x] not in (320, 321):
                self.reseed_from_clock()
                cells[end_x] = self.random_below(639) + 1
                cells[end_y] = self.random_below(479) + 1
                self.poll()
            self.burst_index += 1
            if self.burst_index == cells[burst_count]:
                start_burst_group()

    def sweep_to_centre(self, step):
        """Effect 12's sweep: lines from border points `step` apart to the
        centre, in five legs clockwise from the top middle, each after a poll."""
        self.sweep(320, 640, step, polled=True)
        self.sweep(1, 480, step, polled=True)
        self.sweep(640, 1, -step, polled=True)
        self.sweep(480, 1, -step, polled=True)
        # Stops short of x 320, where the first leg began.
        self.sweep(1, 319, step, polled=True)

    def run_rings_and_sweeps(self):
        """Effect 12: rings about the centre and sweeps of lines to it; an
        opening, then sixteen passes, then the effect starts over."""
        while True:
            # The opening: rings in cycling colours, which go on from the last
            # visit, then a sweep; the same rings and a denser sweep in black.
            ring_radius = 0
            while ring_radius != 400:
                self.poll()
                ring_radius += 5
                self.ring_colour += 1
                if self.ring_colour > 16:
                    self.ring_colour = 1
            self.reseed_from_clock()
            self.ring_colour = self.random_below(15) + 1
            self.sweep_to_centre(10)
            self.ring_colour = 0
            ring_radius = 0
            while ring_radius != 400:
                self.poll()
                ring_radius += 5
            self.sweep_to_centre(4)
            self.reseed_from_clock()
            sweep_colour = self.random_below(12) + 3
            # The passes: the ring colour counts them.
            self.ring_colour = 0
            while True:
                self.poll()
                self.ring_colour += 1
                if self.ring_colour > 16:
                    break
                sweep_colour += 1
                if sweep_colour > 16:
                    sweep_colour = 1
                ring_radius = 0
                self.reseed_from_clock()
                radius_step = self.random_below(10) + 1
                max_radius = self.random_below(400) + 1
                sweep_step = self.random_below(15) + 5
                while ring_radius < max_radius:
                    self.poll()
                    ring_radius += radius_step
                self.sweep_to_centre(sweep_step)

    # ---------------- the sequencer and the report

    def run(self):
        """Runs to the end and returns how it ended: 'max-polls' or 'escape'."""
        effects = {
            2: self.run_centre_fans,
            3: self.run_four_fans,
            4: self.run_specks_and_wanderer,
            5: self.run_circle_trails,
            6: self.run_shrinking_window,
            7: self.run_diagonal_squares,
            8: self.run_ring_ripples,
            9: self.run_closing_squares,
            10: self.run_sliding_lines,
            11: self.run_paired_fans,
            12: self.run_rings_and_sweeps,
        }
        # Every effect loops for ever, so it ends only through a poll: the run
        # is the start sequence followed by one dispatch per key.
        next_entry = self.start_program
        while True:
            try:
                next_entry()
            except PollLimitReached:
                return 'max-polls'
            except KeyPressed:
                if self.last_key == ESCAPE_KEY:
                    return 'escape'
                self.effect += 1
                if self.effect > 12:
                    self.effect = 1
                # Effect 1 is reached only through the start sequence.
                next_entry = self.start_program if self.effect == 1 else effects[self.effect]

    def report(self, end):
        """What the program prints with --report, as a dict."""
        palette = [list(levels) for levels in DEFAULT_PALETTE]
        if self.palette_reds:
            for offset, red in enumerate(self.palette_reds):
                palette[10 + offset] = [red, 0, 0]
        return {
            "end": end,
            "effect": self.effect,
            "polls": self.polls,
            "rnd_state": self.generator_state,
            "last_key": self.last_key,
            "cells": {name: report_number(value) for name, value in self.cells.items()},
            "palette": palette,
        }


if __name__ == '__main__':
    # The program's own headless arguments; prints the report it must give.
    model = HeadlessModel(sys.argv[1:])
    print(json.dumps(model.report(model.run())))

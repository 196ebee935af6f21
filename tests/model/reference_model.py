"""A second, independent account of the program's state, for comparison.

It follows the same steps as the program but keeps only what the report
shows: the generator, the polls and keys, the clock, the sequencer, the
common cells and the palette, with numbers rounded exactly as the program
must round them (singles on store, 64-bit significands in between), using
exact fractions. It draws nothing. compare_with_binary.py runs both on
random key scripts and reports any field on which they differ.
"""
import struct, sys, json
from fractions import Fraction as F

def round_bits(x, p):
    x = F(x)
    if x == 0: return x
    s = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    # ensure 2^e <= a < 2^(e+1)
    while F(2)**e > a: e -= 1
    while F(2)**(e+1) <= a: e += 1
    scale = F(2)**(p-1-e)
    m = a*scale
    fl = m.numerator // m.denominator
    rem = m - fl
    if rem > F(1,2) or (rem == F(1,2) and fl % 2 == 1): fl += 1
    return s*F(fl)/scale
def single(x): return round_bits(x, 24)
def ext(x): return round_bits(x, 64)

class Stop(Exception): pass
class Key(Exception): pass

MASK24 = (1<<24)

class Sim:
    def __init__(self, args):
        self.start = 12*360000
        self.N = 0
        self.maxp = None
        self.keys = {}
        it = iter(args)
        for a in it:
            if a == '--headless': pass
            elif a == '--time':
                t = next(it); h,m,rest = t.split(':'); s,c = rest.split('.')
                self.start = ((int(h)*60+int(m))*60+int(s))*100+int(c)
            elif a == '--polls-per-hundredth': self.N = int(next(it))
            elif a == '--max-polls': self.maxp = int(next(it))
            elif a == '--keys':
                for item in next(it).split(','):
                    p,k = item.split(':'); self.keys.setdefault(int(p), []).append(k)
            else: raise SystemExit('unknown '+a)
        self.p = 0
        self.buf = []
        self.state = 327680
        self.cells = {c:0 for c in ['cellA','cellB','cellC','cellD','cellE','cellF','cellG','cellH','cellI','cellJ','cellK','cellL','cellM','cellN','cellO','cellP','cellQ','cellR','cellS','cellT','cellU','cellV','cellW','cellX','cellZ','cellAA']}
        self.last_key = []
        self.effect = 0
        self.palette_red = None   # None=default, else list of 6 reds
        # each effect's own variables
        self.stepX = self.stepY = 0; self.restartCount = 0; self.speedRange = 0
        self.speckCount = 0; self.trailPassCount = 0
        self.windowTop = 0; self.windowLeft = 0
        self.ringCycleCount = 0; self.ringColour12 = 0
    KEYMAP = {'space':[32],'enter':[13],'tab':[9],'backspace':[8],'esc':[27],
              'f1':[0,59],'f2':[0,60],'f3':[0,61],'f4':[0,62],'f5':[0,63],'f6':[0,64],'f7':[0,65],'f8':[0,66],'f9':[0,67],'f10':[0,68],'f11':[0,133],'f12':[0,134],
              'up':[0,72],'down':[0,80],'left':[0,75],'right':[0,77],'home':[0,71],'end':[0,79],'pgup':[0,73],'pgdn':[0,81],'ins':[0,82],'del':[0,83]}
    def keycode(self,k):
        if k in self.KEYMAP: return self.KEYMAP[k]
        assert len(k)==1; return [ord(k)]
    def poll(self):
        self.p += 1
        for k in self.keys.get(self.p, []):
            if len(self.buf) < 15: self.buf.append(self.keycode(k))
        r = self.buf.pop(0) if self.buf else []
        self.last_key = r
        if self.maxp is not None and self.p == self.maxp: raise Stop()
        if r: raise Key()
    def timer(self):
        h = self.start + (self.p // self.N if self.N else 0)
        h %= 8640000
        return single(F(h,100))
    def randomize(self, v):
        B = struct.unpack('<Q', struct.pack('<d', float(v)))[0]
        H = ((B>>32)&0xFFFF) ^ ((B>>48)&0xFFFF)
        self.state = H*256 + (self.state & 0xFF)
    def rnd_floor(self, n):
        self.state = (self.state*16598013 + 12820163) % MASK24
        return (self.state*n) >> 24
    def reseed(self): self.randomize(self.timer())
    # ---------------- effects
    def start_program(self):
        self.reseed()
        self.speedRange = self.rnd_floor(99)+1
        self.effect = 1
        self.effect1()
    def effect1(self):
        c = self.cells
        self.poll()
        while self.stepX == self.stepY or self.stepY == 0 or self.stepX == 0:
            self.stepY = self.rnd_floor(6) + self.rnd_floor(self.speedRange)
            self.stepX = self.rnd_floor(6) + self.rnd_floor(self.speedRange // 2)
        def place():
            c['cellA'] = self.rnd_floor(200) + self.rnd_floor(25)
            c['cellB'] = self.rnd_floor(300) + self.rnd_floor(2)
            c['cellC'] = self.rnd_floor(12) + self.rnd_floor(12)
            c['cellD'] = 0
            sz = c['cellC']
            return 2*sz, 640-2*sz, 2*sz, 480-2*sz
        L,R,T,Bt = place()
        ph = 'A'
        while True:
            c['cellD'] += 1
            while True:
                x,y = c['cellA'], c['cellB']
                if ph=='A': cond = y > T and x < R
                elif ph=='B': cond = x < R and y < Bt
                elif ph=='C': cond = y < Bt and x > L
                else: cond = x > L and y > T
                if not cond: break
                self.poll()
                c['cellE'] += 1
                if c['cellE'] > 15: c['cellE'] = 0
                if ph=='A': c['cellA'] += self.stepX; c['cellB'] -= self.stepY
                elif ph=='B': c['cellA'] += self.stepX; c['cellB'] += self.stepY
                elif ph=='C': c['cellA'] -= self.stepX; c['cellB'] += self.stepY
                else: c['cellA'] -= self.stepX; c['cellB'] -= self.stepY
            x,y = c['cellA'], c['cellB']
            if c['cellD'] > 40:
                self.poll()
                self.restartCount += 1
                L,R,T,Bt = place(); ph='A'; continue
            if ph=='A': ph = 'B' if y <= T else 'D'
            elif ph=='B': ph = 'C' if x >= R else 'A'
            elif ph=='C': ph = 'D' if y >= Bt else 'B'
            else: ph = 'A' if x <= L else 'C'
    def effect2(self):
        c = self.cells
        while True:
            self.reseed()
            hw = self.rnd_floor(300)+1; hh = self.rnd_floor(200)+1
            c['cellC'] = self.rnd_floor(4)+1; c['cellD'] = self.rnd_floor(4)+1
            c['cellF'] = self.rnd_floor(15)+1
            x1, x2, y1, y2 = 320-hw, 320+hw, 240-hh, 240+hh
            while x1 < 640 and x2 > 0 and y1 > 0 and y2 < 480:
                self.poll()
                x2 -= c['cellC']; x1 += c['cellC']; y1 -= c['cellD']; y2 += c['cellD']
    def effect3(self):
        c = self.cells
        c['cellG'] = self.rnd_floor(10)+1
        def sweep(a, b, d, polled):
            c['cellE'] = a
            while (c['cellE'] >= b) if d < 0 else (c['cellE'] <= b):
                if polled: self.poll()
                c['cellE'] += d
        while True:
            self.reseed()
            c['cellH'] += 1
            if c['cellH'] == c['cellG']:
                c['cellH'] = 0; self.reseed(); c['cellG'] = self.rnd_floor(10)+1
                e = c['cellC'] - 1
                ed = e if e != 0 else 1
                sweep(1,480,ed,False); sweep(1,640,ed,False); sweep(480,1,-ed,False); sweep(640,1,-ed,False)
                if c['cellC'] == 2:
                    reds=[]
                    for a in range(10,16):
                        self.reseed(); reds.append(self.rnd_floor(63)+1)
                    self.palette_red = reds
                else: self.palette_red = None
            c['cellF'] = self.rnd_floor(15)+1; c['cellC'] = self.rnd_floor(5)+2
            c['cellI'] = self.rnd_floor(200)+1; self.rnd_floor(225)
            s = c['cellC']
            sweep(1,640,s,False)
            self.reseed(); self.rnd_floor(16)
            sweep(1,480,s,True); sweep(640,1,-s,True); sweep(480,1,-s,True)
    def effect4(self):
        c = self.cells
        self.palette_red = None
        while True:
            self.poll()
            self.reseed()
            self.speckCount += 1
            c['cellJ'] = self.rnd_floor(640)+1; c['cellK'] = self.rnd_floor(480)+1; c['cellF'] = self.rnd_floor(15)+1
            if self.speckCount == 200:
                self.speckCount = 0
                wx = self.rnd_floor(640)+1; wy = self.rnd_floor(480)+1; hd = self.rnd_floor(4)+1
                dx,dy = {1:(1,1),2:(1,-1),3:(-1,1),4:(-1,-1)}[hd]
                while 1 < wx < 640 and 1 < wy < 480:
                    c['cellL'] = 6; wx += dx; wy += dy
    PATHS = {1:((320,0),(0,3)),2:((320,480),(0,-3)),3:((0,240),(3,0)),4:((640,240),(-3,0)),
             5:((640,0),(-3,3)),6:((0,0),(3,3)),7:((640,480),(-3,-3)),8:((0,480),(3,-3))}
    def effect5(self):
        c = self.cells
        while True:
            self.trailPassCount += 1
            if self.trailPassCount == 25: self.trailPassCount = 0
            c['cellH'] = 1
            self.reseed()
            if self.trailPassCount < 5: c['cellF'] = self.rnd_floor(15)+1
            else: c['cellF'] = self.rnd_floor(15)
            c['cellG'] = self.rnd_floor(2)+1; lim = self.rnd_floor(150)+25; c['cellL'] = self.rnd_floor(8)+1
            (x,y),(dx,dy) = self.PATHS[c['cellL']]
            c['cellN'], c['cellM'] = x, y
            path = c['cellL']
            def test():
                x,y = c['cellN'], c['cellM']
                if path in (1,5,6): return y < 400
                if path in (2,7,8): return y > 40
                if path == 3: return x < 600
                return x > 40
            while test():
                self.poll()
                c['cellH'] += c['cellG']
                if c['cellH'] > lim: c['cellH'] = 1
                c['cellN'] += dx; c['cellM'] += dy
    def effect6(self):
        c = self.cells
        self.wb = 480; self.wr = 640
        def wstep():
            self.ppc = 0
            self.reseed()
            ts = self.rnd_floor(150)+1; c['cellI'] = self.rnd_floor(150)+1; ls = self.rnd_floor(150)+1; rs = self.rnd_floor(150)+1
            self.windowTop += ts; self.wb -= c['cellI']; self.windowLeft += ls; self.wr -= rs
            if self.windowTop > self.wb or self.windowLeft > self.wr:
                self.wr = 640; self.windowLeft = 0; self.windowTop = 0; self.wb = 480
            else:
                c['cellE'] = self.wr + 1
        wstep(); phase = 'line'
        while True:
            self.poll()
            self.reseed()
            self.ppc += 1
            if self.ppc == 400:
                wstep(); phase = 'circle' if phase == 'line' else 'line'; continue
            if phase == 'line':
                c['cellA'] = self.rnd_floor(640)+1; self.rnd_floor(640); c['cellB'] = self.rnd_floor(480)+1; self.rnd_floor(480)
                c['cellF'] += 1
                if c['cellF'] > 15: c['cellF'] = 0
                c['cellO'] = 31
            else:
                c['cellJ'] = self.rnd_floor(640)+1; c['cellK'] = self.rnd_floor(480)+1; c['cellF'] = self.rnd_floor(15)+1; c['cellC'] = self.rnd_floor(100)+1
    def effect7(self):
        c = self.cells
        while True:
            self.reseed()
            c['cellF'] = self.rnd_floor(16); c['cellN'] = self.rnd_floor(639)+1; c['cellE'] = self.rnd_floor(100)+1
            c['cellC'] = self.rnd_floor(4)+1; c['cellO'] = self.rnd_floor(4)+1; c['cellD'] = self.rnd_floor(640)
            m = c['cellO']; step = {1:c['cellC'],2:2,3:-c['cellC'],4:-2}[m]
            while abs(c['cellN']-c['cellE']) > 1 and abs(c['cellN']+c['cellE']) < c['cellD']:
                self.poll()
                c['cellE'] += step; c['cellN'] += step
    def grow(self, r):
        return single(ext(ext(r/10) + r))
    def effect8(self):
        c = self.cells
        def bounds():
            x,y,r = c['cellP'], c['cellQ'], c['cellR']
            return x + r < 640 and y + r < 480 and x - r > 1 and y - r > 1
        while True:
            self.reseed()
            c['cellP'] = self.rnd_floor(639)+1; c['cellQ'] = self.rnd_floor(479)+1; c['cellR'] = F(self.rnd_floor(5)+1)
            c['cellS'] = self.rnd_floor(639)+1; c['cellT'] = self.rnd_floor(479)+1; c['cellU'] = F(self.rnd_floor(5)+1)
            c['cellV'] = self.rnd_floor(15)+1; c['cellW'] = self.rnd_floor(15)+1
            sr = c['cellR']
            self.ringCycleCount += 1
            if self.ringCycleCount == 40: self.ringCycleCount = 0
            while bounds():
                self.poll(); c['cellR'] = self.grow(c['cellR'])
            c['cellR'] = sr
            while bounds():
                self.poll(); c['cellU'] = self.grow(c['cellU']); c['cellR'] = self.grow(c['cellR'])
    def effect9(self):
        c = self.cells
        while True:
            self.reseed()
            a = self.rnd_floor(640)+1; c['cellX'] = self.rnd_floor(640)+1; c['cellF'] = self.rnd_floor(16)
            c['cellL'] = self.rnd_floor(4)+2; c['cellH'] = self.rnd_floor(20)+1
            while a < 640 and c['cellX'] > 1:
                self.poll()
                a += c['cellL']; c['cellX'] -= c['cellL']; c['cellH'] += c['cellL']
    def effect10(self):
        c = self.cells
        while True:
            self.reseed()
            c['cellP'] = self.rnd_floor(639)+1; c['cellQ'] = self.rnd_floor(479)+1; c['cellR'] = self.rnd_floor(639)+1; c['cellZ'] = self.rnd_floor(479)+1
            hs = self.rnd_floor(5)+2; c['cellV'] = self.rnd_floor(16)
            c['cellS'] = self.rnd_floor(639)+1; c['cellT'] = self.rnd_floor(479)+1; c['cellU'] = self.rnd_floor(639)+1; c['cellAA'] = self.rnd_floor(479)+1
            vs = self.rnd_floor(5)+2; c['cellW'] = self.rnd_floor(16)
            if c['cellV'] == 0 and c['cellW'] < 5:
                w = 640
                while w >= 1: w -= hs
                c['cellE'] = w
                self.wipes = getattr(self,'wipes',0)+1
            while c['cellP'] < 640 and c['cellR'] > 1:
                self.poll(); c['cellP'] += hs; c['cellR'] -= hs
            while c['cellT'] < 480 and c['cellAA'] > 1:
                self.poll(); c['cellT'] += vs; c['cellAA'] -= vs
    def effect11(self):
        c = self.cells
        def sbg():
            self.reseed(); c['cellL'] = self.rnd_floor(4)+1; self.bi = 0
        sbg()
        while True:
            self.reseed()
            c['cellN'] = 0; c['cellM'] = 0
            c['cellR'] = self.rnd_floor(639)+1; c['cellZ'] = self.rnd_floor(479)+1; c['cellU'] = self.rnd_floor(639)+1; c['cellAA'] = self.rnd_floor(479)+1
            c['cellF'] = self.rnd_floor(15)+1
            while c['cellN'] not in (320, 321):
                self.reseed()
                c['cellN'] = self.rnd_floor(639)+1; c['cellM'] = self.rnd_floor(479)+1
                self.poll()
            self.bi += 1
            if self.bi == c['cellL']: sbg()
    def effect12(self):
        c = self.cells
        def sweep(s):
            for start, d, ok in ((320, s, lambda v: v <= 640), (1, s, lambda v: v <= 480), (640, -s, lambda v: v >= 1), (480, -s, lambda v: v >= 1), (1, s, lambda v: v <= 319)):
                c['cellE'] = start
                while ok(c['cellE']):
                    self.poll(); c['cellE'] += d
        while True:
            rr = 0
            while rr != 400:
                self.poll(); rr += 5; self.ringColour12 += 1
                if self.ringColour12 > 16: self.ringColour12 = 1
            self.reseed(); self.ringColour12 = self.rnd_floor(15)+1
            sweep(10)
            self.ringColour12 = 0; rr = 0
            while rr != 400:
                self.poll(); rr += 5
            sweep(4)
            self.reseed(); sc = self.rnd_floor(12)+3; self.ringColour12 = 0
            while True:
                self.poll(); self.ringColour12 += 1
                if self.ringColour12 > 16: break
                sc += 1
                if sc > 16: sc = 1
                rr = 0; self.reseed()
                rs = self.rnd_floor(10)+1; mr = self.rnd_floor(400)+1; ss = self.rnd_floor(15)+5
                while rr < mr:
                    self.poll(); rr += rs
                sweep(ss)
    def run(self):
        eff = {2:self.effect2,3:self.effect3,4:self.effect4,5:self.effect5,6:self.effect6,7:self.effect7,8:self.effect8,9:self.effect9,10:self.effect10,11:self.effect11,12:self.effect12}
        nxt = self.start_program
        while True:
            try:
                nxt()
            except Stop:
                return 'max-polls'
            except Key:
                if self.last_key == [27]: return 'escape'
                self.effect += 1
                if self.effect > 12: self.effect = 1
                nxt = self.start_program if self.effect == 1 else eff[self.effect]
    def report(self, end):
        def num(v):
            if isinstance(v, F):
                if v.denominator == 1: return int(v)
                return float(v)
            return v
        pal = [[0,0,0],[0,0,42],[0,42,0],[0,42,42],[42,0,0],[42,0,42],[42,21,0],[42,42,42],[21,21,21],[21,21,63],[21,63,21],[21,63,63],[63,21,21],[63,21,63],[63,63,21],[63,63,63]]
        if self.palette_red:
            for i,r in enumerate(self.palette_red): pal[10+i] = [r,0,0]
        return {"end":end,"effect":self.effect,"polls":self.p,"rnd_state":self.state,"last_key":self.last_key,
                "cells":{k:num(v) for k,v in self.cells.items()},"palette":pal}

if __name__ == '__main__':
    # The program's own headless arguments; prints the report it must give.
    sim = Sim(sys.argv[1:])
    print(json.dumps(sim.report(sim.run())))

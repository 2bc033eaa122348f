"""Authors the reverb's room-preset rows (cathedra_presets.cpp) from the first room.

Every room keeps the first room's line pattern scaled by a size factor; the feedback of one
dominant line is solved so that the decay estimate (the longest line's time for its
feedback to fall to 1 %, plus one pass) gives the room's listed time at decay factor 1.
Run with python3; it writes the rows to cathedra_rows.inc and prints the value ranges.
"""
import math, struct
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
caps=[0.18,0.4,0.74,0.2,0.29,0.32,0.4,0.5,0.53,0.61]
names=["Small Plate ","Medium Plate ","Long Plate ","Ambiant Room","Medium Room ","Large Room ","Hall ","Big Hall ","Cavern ","Vocal short","Vocal med","Vocal Long","Small Church","Med Church","Big Church","Stadium 1","Stadium 2","Stadium 3","Club short","Club med","Club long","Soft Reverse","Soft Hall","Soft Church","Small Pipe","Medium Pipe","Big Pipe","Special","Robot","Retro Space"]
targets=[0.55,0.94,2.05,0.70,1.40,2.95,1.68,5.30,7.81,1.11,1.42,1.58,1.51,1.93,2.77,1.60,2.24,3.96,1.40,1.51,7.81,1.31,3.04,4.85,1.02,0.48,1.51,1.13,1.25,8.94]
L1=[0.01333,0.01688,0.01862,0.0488,0.053,0.055,0.05666,0.0598,0.062,0.066]
L2=[0.02243,0.02598,0.02772,0.0579,0.0621,0.0641,0.06576,0.0689,0.0711,0.0751]
FB=[0.6681,0.596,0.565,0.607,0.58179,0.577,0.579,0.561,0.556,0.505]
LN01=math.log(0.01)
def T(t,fb):
    if fb==0: return t
    return t*(LN01/math.log(abs(fb))+1.0)
def estimate(lens,fbs,d=1.0):
    best=0.0; idx=0
    for j in range(10):
        t=f32(lens[j])
        if t>0.005: t=t*f32(d)
        if t>caps[j]: t=caps[j]
        v=f32(T(t,f32(fbs[j])))
        if v>best: best=v; idx=j
    return best,idx
def r(x,n=5): return round(x,n)
rows=[]
for p in range(30):
    D=targets[p]
    if p==0:
        rows.append(dict(pre=(0.046,0.04),l1=L1,l2=L2,fb=FB,c1=[0,0,0]+[0.3]*7,c2=[0,0,0]+[0.3]*7,
            sl=[0.02,0.011,0.007,0.01461],sg=[0.23,0.26,0.04,0.09],sc=[0,0,0.5,1],wet=0.025,er=-0.5,m64=0.35))
        continue
    jstar = [8,9,6,8,9,8,7,9,9,8][p%10]
    Ft = 12+ (p*7)%30
    s = D/(L1[jstar]*Ft)
    s = min(s, 0.36904/0.0751, 4.8)
    s = max(s, 0.05)
    l1=[r(min(max(x*s,0.00041),0.36904)) for x in L1]
    l2=[r(min(max(x*s,0.00041),0.36904)) for x in L2]
    fbscale = 0.75+0.2*((p*3)%10)/10
    fb=[r(x*fbscale) for x in FB]
    if p in (5,13,21): fb=[-x if k%3==1 else x for k,x in enumerate(fb)]  # some inverted lines
    fixed_fb=None
    if p==25:
        l1=[0.00041,0.00127,0.00213,0.00305,0.0036,0.00398,0.0043,0.00457,0.005,0.00478]
        l2=[0.00052,0.00139,0.00224,0.00318,0.00371,0.00409,0.00442,0.00469,0.00488,0.0049]
        jstar=8; fixed_fb=-0.9527
    if p==29:
        jstar=9; fixed_fb=0.9692
    if p==7:
        jstar=9; l1[9]=0.36904; l2[9]=0.36904
    if fixed_fb is not None:
        fb[jstar]=fixed_fb
        # solve the dominant line's length
        t = D/(LN01/math.log(abs(fixed_fb))+1.0)
        for n in (5,6,7):
            l1[jstar]=r(t,n)
            e,i=estimate(l1,fb)
            if '%0.2f'%e=='%0.2f'%D and abs(e-D)<0.0025: break
    else:
        t=f32(l1[jstar])
        # fb: T(t,fb)=D
        fbv = math.exp(LN01/(D/t-1.0))
        for n in (5,6,7):
            fb[jstar]=r(fbv,n)
            e,i=estimate(l1,fb)
            if '%0.2f'%e=='%0.2f'%D and abs(e-D)<0.0025: break
    # others must stay below the dominant line
    for it in range(50):
        e,i=estimate(l1,fb)
        if i==jstar: break
        for k in range(10):
            if k!=jstar and f32(T(min(f32(l1[k]),caps[k]),f32(fb[k])))>=0.97*D:
                fb[k]=r(fb[k]*0.9)
    e,i=estimate(l1,fb)
    assert '%0.2f'%e=='%0.2f'%D, (p,e,D)
    assert i==jstar,(p,i)
    assert max(abs(x) for x in fb)<=0.9692+1e-9 and min(fb)>=-0.9527-1e-9, (p,fb)
    assert all(0.00041<=x<=0.36904 for x in l1+l2),(p,l1,l2)
    cg2 = r(0.1+0.86*((p*11)%30)/29,3)
    c1=[0,0,0]+[cg2]*7
    c2=[0,0,0]+[r(max(0,cg2-0.02),3)]*7
    if p in (9,18): c1=[r(0.05*(k+1),3) for k in range(3)]+[cg2]*7; c2=list(c1)
    sl=[r(min(max(x*(0.5+s*0.6),0.00288),0.06684)) for x in [0.02,0.011,0.007,0.01461]]
    if p==12: sl=[0.06684,0.0351,0.0212,0.04402]
    if p==24: sl=[0.00912,0.00521,0.00288,0.00617]
    sg=[r(min(max(x*(0.8+0.6*((p*5)%7)/6),0.04),0.8),3) for x in [0.23,0.26,0.04,0.09]]
    if p==14: sg=[0.8,0.55,0.12,0.2]
    sc=[0,0,0.5,1]
    if p==28: sc=[-0.05,0.2,0.6,1]
    if p==27: sc=[0.1,-0.05,0.45,0.9]
    wet=r(0.02+0.05*((p*13)%30)/29,4)
    er=r(-0.5-4.5*((p*17)%30)/29,3)
    m64=r(0.35*((p*19)%30)/29,3)
    pre1=r(0.02+0.05*((p*23)%30)/29,4); pre2=r(max(0.02,pre1-0.006),4)
    rows.append(dict(pre=(pre1,pre2),l1=l1,l2=l2,fb=fb,c1=c1,c2=c2,sl=sl,sg=sg,sc=sc,wet=wet,er=er,m64=m64))
# report ranges
allv=lambda key: [x for rr in rows for x in (rr[key] if isinstance(rr[key],list) else [rr[key]])]
print("//", min(allv('l1')+allv('l2')), max(allv('l1')+allv('l2')), min(allv('fb')), max(allv('fb')), min(allv('c1')+allv('c2')), max(allv('c1')+allv('c2')))
print("//", min(allv('sl')),max(allv('sl')),min(allv('sg')),max(allv('sg')),min(allv('sc')),max(allv('sc')),min(allv('wet')),max(allv('wet')),min(allv('er')),max(allv('er')),min(allv('m64')),max(allv('m64')))
print("//", min(x for rr in rows for x in rr['pre']), max(x for rr in rows for x in rr['pre']))
def fl(v):
    s=repr(float(v))
    if 'e' in s: return s+'f'
    if '.' not in s: s+='.0'
    return s+'f'
def arr(v): return '{'+', '.join(fl(x) for x in v)+'}'
out=[]
for p,rr in enumerate(rows):
    out.append('    // %d "%s": %0.2f s\n    {"%s", %s, %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s, %s, %s, %s, %s, %s},' % (
        p, names[p], targets[p], names[p], fl(rr['pre'][0]), fl(rr['pre'][1]), arr(rr['l1']), arr(rr['l2']), arr(rr['fb']), arr(rr['c1']), arr(rr['c2']),
        arr(rr['sl']), arr(rr['sg']), arr(rr['sc']), fl(rr['wet']), fl(rr['er']), fl(rr['m64'])))
open('cathedra_rows.inc','w').write('\n'.join(out)+'\n')

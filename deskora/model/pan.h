#pragma once
// Pan law and pan pairs.

// Pan-pair tracking when a strip is selected (system setting 37).
void Pan_StartPairOnSelect(int strip);
void Pan_TrackPairOnSelect(int strip);

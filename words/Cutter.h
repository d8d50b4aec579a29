#pragma once
// The cutter: its shape and size, and which cutter the offset choice of a job cuts with.

enum class CutterShape { Flat, Ball };

struct Cutter {
    CutterShape shape = CutterShape::Flat;
    // Radius, inches.
    double radius = 0.0625;
};

// The radius of a cutter of diameter (inches), inches: the one place a radius is derived from a
// diameter, for the job's ring, the exact job, the roughing and the simulated relief alike.
inline double CutterRadiusOf(double diameter)
{
    return diameter * 0.5;
}
// The job holds its diameter as a 32-bit float; its radius is worked out in double.
inline double CutterRadiusOf(float diameter)
{
    return CutterRadiusOf(double(diameter));
}

// The shape the offset choice of a job (0 none, 1 end mill, 2 ball mill) cuts with: the ball for
// the ball mill's offset, the flat end mill otherwise.
inline CutterShape CutterShapeOf(int offsetMode)
{
    return offsetMode == 2 ? CutterShape::Ball : CutterShape::Flat;
}

// The cutter of an offset choice and a diameter (inches).
inline Cutter CutterOf(int offsetMode, float diameter)
{
    return {CutterShapeOf(offsetMode), CutterRadiusOf(diameter)};
}

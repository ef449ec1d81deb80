// The flat-four's moving parts: crankshaft with its toothed front disc, the
// counter-turning wheel meshing with it, four pistons and their links.
//
// Declare=FRAME=f (1 ... 24) chooses the crank angle, (f - 1) x 15 degrees;
// Declare=EYE=1 renders the right eye's view, EYE=-1 the left eye's.
// layout.inc (written by frame_layout) holds the cameras and every size that
// decides where the parts land in the picture.
#version 3.7;
#include "layout.inc"

#ifndef (FRAME) #declare FRAME = 1; #end
#ifndef (EYE) #declare EYE = 1; #end
// Declare=CHECK=1 renders, instead of the picture, where any two solids
// share volume (see the end of this file); as an animation, frame_number
// chooses the pose and the direction of view.
#ifndef (CHECK) #declare CHECK = 0; #end
#if (CHECK)
  #declare FRAME = mod(frame_number - 1, 24) + 1;
  #declare CheckView = div(frame_number - 1, 24);
#end
// In the check every solid is bare, so that the pair's colour shows.
#macro Paint(T)
  #if (!CHECK) texture { T } #end
#end

global_settings { assumed_gamma 1.0 max_trace_level 6 }
background { rgb 0 }

// Crank angle, clockwise as seen facing the front disc.  A positive POV-Ray
// rotation about +z turns anticlockwise for a viewer in front, hence -Theta.
#declare Theta = (FRAME - 1) * 15;

#if (CHECK)
#elseif (EYE > 0)
camera { perspective location RightEyeLocation right RightEyeRight up RightEyeUp
         direction RightEyeDirection }
#else
camera { perspective location LeftEyeLocation right LeftEyeRight up LeftEyeUp
         direction LeftEyeDirection }
#end

// Lit as a product shot: a broad key light high on the left, well off the
// line of sight, whose soft shadows fall where the viewer sees them; a weak
// fill from the camera's side; and two rim lights from behind that pick the
// parts' edges out of the black.  The area light samples a fixed grid (no
// jitter), so every render gives the same pixels.
#if (!CHECK)
light_source { <-13, 19, -9> rgb 1.25
               area_light 2.4 * x, 2.4 * z, 3, 3 adaptive 0 circular orient }
light_source { <20, 6, -16> rgb 0.22 shadowless }
light_source { <6, 14, 24> rgb <0.85, 0.88, 0.95> shadowless }
light_source { <-16, 3, 18> rgb <0.55, 0.55, 0.6> shadowless }
// What the metals reflect: two bright soft boxes and a dim dome, none of
// them seen by the camera itself (its rays all run downwards and away from
// them), so the background stays black.
#declare SoftBox = texture { pigment { rgb 1 } finish { ambient 0 diffuse 0 emission 5 } }
box { <-1, -1, -0.01>, <1, 1, 0.01> scale <7, 4, 1> rotate <-70, 0, 0> translate <-6, 22, -4>
      texture { SoftBox } no_image no_shadow }
box { <-1, -1, -0.01>, <1, 1, 0.01> scale <5, 3, 1> rotate <20, -50, 0> translate <18, 17, -20>
      texture { SoftBox } no_image no_shadow }
box { <-1, -1, -0.01>, <1, 1, 0.01> scale <3, 10, 1> rotate <0, -80, 0> translate <-24, -4, 4>
      texture { SoftBox } no_image no_shadow }
box { <-1, -1, -0.01>, <1, 1, 0.01> scale <8, 10, 1> rotate <0, 30, 0> translate <10, -6, 26>
      texture { SoftBox } no_image no_shadow }
box { <-1, -1, -0.01>, <1, 1, 0.01> scale <6, 3, 1> rotate <30, 35, 0> translate <-16, -12, -20>
      texture { SoftBox finish { emission 2 } } no_image no_shadow }
sphere { 0, 60 hollow no_image no_shadow
         texture { pigment { gradient y colour_map { [0 rgb 0] [0.5 rgb 0.05] [1 rgb 0.3] }
                             scale 120 translate -60 * y }
                   finish { ambient 0 diffuse 0 emission 1 } } }
#end

// ---------------------------------------------------------------- materials
// A colour given as 8-bit sRGB, in the scene's linear light.
#macro Srgb(R, G, B)
  #local F = function(C) { select(C / 255 - 0.04045, C / 255 / 12.92,
                                  pow((C / 255 + 0.055) / 1.055, 2.4)) }
  rgb <F(R), F(G), F(B)>
#end
#declare Khaki = texture {
  pigment { Srgb(205, 192, 150) }
  finish { ambient 0.02 diffuse 0.62 specular 0.9 roughness 0.005 metallic 0.3
           reflection { 0.05, 0.2 falloff 2 } }
}
// Copper: a warm metal whose highlights and reflections take its colour,
// with a speckle a few pixels across.
#declare CopperBrown = texture {
  pigment { granite scale 0.06
            colour_map { [0.00 Srgb(150, 78, 40)] [0.40 Srgb(196, 116, 66)]
                         [0.70 Srgb(214, 136, 86)] [1.00 Srgb(240, 178, 130)] } }
  normal { granite 0.05 scale 0.04 }
  finish { ambient 0.03 diffuse 0.6 brilliance 1.6 specular 1.4 roughness 0.01 metallic 0.35
           reflection { 0.2, 0.55 metallic 0.7 } }
}
#declare Steel = texture {
  pigment { Srgb(200, 203, 210) }
  finish { ambient 0.03 diffuse 0.55 specular 0.9 roughness 0.004 metallic 0.6
           reflection { 0.15, 0.3 } }
}
#declare DarkSteel = texture {
  pigment { Srgb(45, 46, 52) }
  finish { ambient 0.02 diffuse 0.5 specular 0.5 roughness 0.01 metallic 0.5 }
}
// Thin, clear light-green glass: the parts behind show through, and its
// edges, seen at a glancing angle, reflect.
#declare GreenGlass = texture {
  pigment { rgbft <0.70, 1.0, 0.62, 0.5, 0.25> }
  finish { ambient 0.04 diffuse 0.45 specular 0.9 roughness 0.002
           reflection { 0.03, 0.7 falloff 3 } }
}

// -------------------------------------------------------------------- gears
#declare Teeth = 32;
// The roots clear the other wheel's tips: the wheels' centres lie two pitch
// radii apart.
#declare RootRadius = 2 * PitchRadius - TipRadius - 0.04;
// One tooth, pointing along +x, between z = 0 and z = 1 (scaled later).
#declare Tooth = prism {
  linear_sweep linear_spline 0, 1, 5,
  <RootRadius - 0.05, -0.072>, <TipRadius, -0.034>, <TipRadius, 0.034>,
  <RootRadius - 0.05, 0.072>, <RootRadius - 0.05, -0.072>
  rotate 90 * x   // sweep along +z instead of +y
}
#macro ToothedRim(Z0, Z1)
  union {
    cylinder { <0, 0, Z0>, <0, 0, Z1>, RootRadius }
    #local i = 0;
    #while (i < Teeth)
      object { Tooth scale <1, 1, Z1 - Z0> translate Z0 * z rotate i * 360 / Teeth * z }
      #local i = i + 1;
    #end
  }
#end

// The front disc: a plain face with eight round recesses and a centre mark,
// the teeth on the rim behind it.  Built with a tooth pointing at the second
// wheel, whose gap faces it.
#declare FaceBackZ = FaceZ + 0.2;
#declare FrontDisc = union {
  difference {
    cylinder { <0, 0, FaceZ>, <0, 0, FaceBackZ>, TipRadius - 0.03 }
    #local i = 0;
    #while (i < 8)
      cylinder { <0, 0, FaceZ - 0.1>, <0, 0, FaceZ + 0.07>, 0.21
                 translate <0.88, 0, 0> rotate (22.5 + 45 * i) * z }
      #local i = i + 1;
    #end
    cone { <0, 0, FaceZ - 0.001>, 0.075, <0, 0, FaceZ + 0.06>, 0 }
    // a bevel round the face
    difference {
      cylinder { <0, 0, FaceZ - 0.1>, <0, 0, FaceZ + 0.04>, TipRadius + 0.1 }
      cone { <0, 0, FaceZ - 0.001>, TipRadius - 0.07, <0, 0, FaceZ + 0.04>, TipRadius - 0.03 }
    }
  }
  object { ToothedRim(FaceBackZ - 0.01, TeethBackZ) rotate WheelAngle * z }
  Paint(Khaki)
}

#declare WheelCentre = 2 * PitchRadius * <cos(radians(WheelAngle)), sin(radians(WheelAngle)), 0>;
#declare SecondWheel = union {
  object { ToothedRim(WheelFrontZ, TeethBackZ) rotate (WheelAngle + 180 + 180 / Teeth) * z }
  difference {
    cylinder { <0, 0, HubFrontZ>, <0, 0, WheelFrontZ + 0.01>, HubRadius }
    cylinder { <0, 0, HubFrontZ - 0.1>, <0, 0, HubFrontZ + 0.08>, 0.2 }
  }
  cylinder { <0, 0, HubFrontZ + 0.02>, <0, 0, HubFrontZ + 0.12>, 0.2 Paint(DarkSteel) }
  #local i = 0;
  // five bosses: no two of the 24 positions look alike
  #while (i < 5)
    cylinder { <0, 0, WheelFrontZ - 0.16>, <0, 0, WheelFrontZ + 0.01>, 0.15
               translate <0.84, 0, 0> rotate 72 * i * z }
    #local i = i + 1;
  #end
  cylinder { <0, 0, TeethBackZ - 0.01>, <0, 0, TeethBackZ + 0.5>, 0.3 }
  Paint(Khaki)
}

// --------------------------------------------------------------- crankshaft
#declare WebZ = array[5];
#declare ThrowZ = array[4];
#declare i = 0;
#while (i < 5)
  #declare WebZ[i] = FirstWebZ + ThrowPitch * i;
  #if (i < 4) #declare ThrowZ[i] = FirstWebZ + ThrowPitch * (i + 0.5); #end
  #declare i = i + 1;
#end

// The crankshaft's parts, each added on its own (see Add below).
#macro CrankshaftParts()
  #local Turn = transform { rotate -Theta * z }
  Add(0, object { FrontDisc transform Turn })
  // The shaft joins the front disc to the first web; behind that the webs
  // and crank pins carry the turn, leaving the links' planes clear.
  Add(0, cylinder { <0, 0, FaceBackZ - 0.01>, <0, 0, WebZ[0]>, 0.35 Paint(Khaki) transform Turn })
  #local i = 0;
  #while (i < 5)
    // round webs centred half way between the shaft and the crank pin
    Add(0, union {
      cylinder { <0, 0, WebZ[i] - WebHalf + 0.03>, <0, 0, WebZ[i] + WebHalf - 0.03>, WebRadius }
      cylinder { <0, 0, WebZ[i] - WebHalf>, <0, 0, WebZ[i] + WebHalf>, WebRadius - 0.03 }
      torus { WebRadius - 0.03, 0.03 rotate 90 * x translate (WebZ[i] - WebHalf + 0.03) * z }
      torus { WebRadius - 0.03, 0.03 rotate 90 * x translate (WebZ[i] + WebHalf - 0.03) * z }
      translate -Crank / 2 * y
      Paint(Khaki)
      transform Turn
    })
    #if (i < 4)
      Add(0, cylinder { <0, -Crank, WebZ[i]>, <0, -Crank, WebZ[i + 1]>, CrankPinRadius
                        Paint(Khaki) transform Turn })
    #end
    #local i = i + 1;
  #end
  // The shaft end, with a key to show it turning.
  Add(0, union {
    difference {
      cylinder { <0, 0, WebZ[4]>, <0, 0, EndBackZ>, EndRadius }
      cylinder { <0, 0, EndBackZ - 0.04>, <0, 0, EndBackZ + 0.1>, 0.12 }
    }
    torus { EndRadius - 0.04, 0.04 rotate 90 * x translate (EndBackZ - 0.04) * z }
    box { <-0.09, -EndRadius - 0.08, WebZ[4] + 0.5>, <0.09, -EndRadius + 0.05, EndBackZ - 0.15> }
    Paint(Khaki)
    transform Turn
  })
#end

// ------------------------------------------------------ pistons and links
#declare CrankPinX = -Crank * sin(radians(Theta));
#declare CrankPinY = -Crank * cos(radians(Theta));

// A roller bearing: outer and inner rings, eight rollers between them
// standing out of a dark cage, so that they can be counted.
#declare PinRadius = 0.1;
#declare StemRadius = 0.07;
#declare BearingBore = PinRadius + 0.005;
#macro Bearing(Width)
  #local RollerRadius = 0.058;
  #local RollerCircle = BearingRadius - 0.045 - RollerRadius - 0.005;
  union {
    difference {
      cylinder { <0, 0, -Width / 2>, <0, 0, Width / 2>, BearingRadius }
      cylinder { <0, 0, -Width>, <0, 0, Width>, BearingRadius - 0.045 }
      Paint(Steel)
    }
    difference {
      cylinder { <0, 0, -Width / 2>, <0, 0, Width / 2>, RollerCircle - RollerRadius - 0.005 }
      cylinder { <0, 0, -Width>, <0, 0, Width>, BearingBore }
      Paint(Steel)
    }
    difference {
      cylinder { <0, 0, -Width / 2 + 0.03>, <0, 0, Width / 2 - 0.005>, BearingRadius - 0.046 }
      cylinder { <0, 0, -Width>, <0, 0, Width>, RollerCircle - RollerRadius - 0.004 }
      Paint(DarkSteel)
    }
    #local j = 0;
    #while (j < 8)
      cylinder { <RollerCircle, 0, -Width / 2 + 0.005>, <RollerCircle, 0, Width / 2 - 0.005>,
                 RollerRadius rotate (45 * j + 22.5) * z Paint(Steel) }
      #local j = j + 1;
    #end
  }
#end

// Piston k: Side +1 towards the viewer, Up +1 above the crankshaft.
#macro PistonAndLink(K, Side, Up)
  #local X = (Side > 0 ? SideNear : -SideFar);
  #local LinkZ = ThrowZ[K];
  #local PZ = LinkZ - PistonAhead;
  #local PinY = CrankPinY + Up * (Up > 0 ? PinUpper : PinLower);
  #local Inner = PinY + Up * Stem;
  #local Hollow = 0.22;
  // piston: crown outwards, a shallow hollow on the inner side, ring
  // grooves.  Built about its own inner face and then moved there, so that
  // its speckles travel with it.
  Add(2 + K, union {
  difference {
    cylinder { <0, 0, 0>, <0, Up * PistonHeight, 0>, PistonRadius }
    cylinder { <0, -Up * 0.1, 0>, <0, Up * Hollow, 0>, PistonRadius - 0.1 }
    #local g = 0;
    #while (g < 3)
      #local Groove = PistonHeight - 0.16 - 0.13 * g;
      difference {
        cylinder { <0, Up * (Groove - 0.02), 0>, <0, Up * (Groove + 0.02), 0>, PistonRadius + 0.1 }
        cylinder { <0, Up * (Groove - 0.1), 0>, <0, Up * (Groove + 0.1), 0>, PistonRadius - 0.035 }
      }
      #local g = g + 1;
    #end
    Paint(CopperBrown)
    translate <X, Inner, PZ>
  }
  // stem from the hollow's floor to the pin, the pin through the bearing
  union {
    // The stem runs in the gap between the link and the web in front of
    // it; the pin starts at the stem, so neither reaches the web's plane.
    cylinder { <0, Up * Hollow, 0>, <0, -Up * Stem, 0>, StemRadius }
    sphere { <0, -Up * Stem, 0>, StemRadius }
    cylinder { <0, -Up * Stem, -StemRadius>, <0, -Up * Stem, PistonAhead + LinkHalf + 0.06>,
               PinRadius }
    Paint(CopperBrown)
    translate <X, Inner, PZ>
  }
  })
  Add(6 + K, object { Bearing(2 * LinkHalf) translate <X, PinY, LinkZ> })
  // the link: a frame round the slot in which the crank pin runs, and an
  // arm up to the eye that holds the piston pin's bearing
  #local SlotHalf = CrankPinRadius + 0.012;
  #local HX = Crank + CrankPinRadius + SlotMargin;
  #local HY = CrankPinRadius + SlotMargin;
  #local Eye = BearingRadius + SlotMargin;
  #local AX = (Side > 0 ? min(X, HX - 0.2) : max(X, -HX + 0.2));
  #local A = <AX, CrankPinY + Up * HY * 0.5, 0>;
  #local B = <X, PinY, 0>;
  #local L = vlength(B - A);
  #local Ang = degrees(atan2(B.y - A.y, B.x - A.x));
  Add(10 + K, difference {
    merge {
      box { <-HX + HY, CrankPinY - HY, -LinkHalf>, <HX - HY, CrankPinY + HY, LinkHalf> }
      cylinder { <-HX + HY, CrankPinY, -LinkHalf>, <-HX + HY, CrankPinY, LinkHalf>, HY }
      cylinder { <HX - HY, CrankPinY, -LinkHalf>, <HX - HY, CrankPinY, LinkHalf>, HY }
      box { <0, -0.14, -LinkHalf>, <L, 0.14, LinkHalf> rotate Ang * z translate A }
      cylinder { <X, PinY, -LinkHalf>, <X, PinY, LinkHalf>, Eye }
    }
    box { <-Crank, CrankPinY - SlotHalf, -1>, <Crank, CrankPinY + SlotHalf, 1> }
    cylinder { <-Crank, CrankPinY, -1>, <-Crank, CrankPinY, 1>, SlotHalf }
    cylinder { <Crank, CrankPinY, -1>, <Crank, CrankPinY, 1>, SlotHalf }
    cylinder { <X, PinY, -1>, <X, PinY, 1>, BearingRadius + 0.005 }
    Paint(GreenGlass)
    interior { ior 1.0 }
    translate LinkZ * z
  })
#end

// ------------------------------------------------------------ the solids
// Every part that moves as one piece is one solid; no two may share volume.
// A solid is added as several parts, each with a tight bounding box, which
// keeps the interference check quick.
#declare SolidNames = array[14] {
  "crankshaft", "second wheel",
  "piston 1 (nearer lower)", "piston 2 (farther lower)",
  "piston 3 (nearer upper)", "piston 4 (farther upper)",
  "bearing 1", "bearing 2", "bearing 3", "bearing 4",
  "link 1", "link 2", "link 3", "link 4", }
#declare SolidCount = dimension_size(SolidNames, 1);
#declare Parts = array[64];
#declare PartOwner = array[64];
#declare PartCount = 0;
#macro Add(Owner, Thing)
  #declare Parts[PartCount] = Thing;
  #declare PartOwner[PartCount] = Owner;
  #declare PartCount = PartCount + 1;
#end

CrankshaftParts()
Add(1, object { SecondWheel rotate Theta * z translate WheelCentre })
PistonAndLink(0, 1, -1)
PistonAndLink(1, -1, -1)
PistonAndLink(2, 1, 1)
PistonAndLink(3, -1, 1)

#if (!CHECK)
  #for (i, 0, PartCount - 1)
    object { Parts[i] }
  #end
#else
  // The interference check: the common volume of every two parts of
  // different solids, in a colour that names the pair of solids (red
  // 16 (i + 1), green 16 (j + 1) for solids i < j), seen square-on along the
  // shaft, across it, or from above (CheckView 0, 1, 2).  Everything else
  // stays black.  Parts whose boxes do not meet cannot share volume and are
  // left out.  The solids' names go to solids.txt, one a line.
  #fopen Names "solids.txt" write
  #for (i, 0, SolidCount - 1)
    #write (Names, SolidNames[i], "\n")
  #end
  #fclose Names
  #switch (CheckView)
    #case (0) camera { orthographic location <-0.5, -0.5, -10> direction z right 11 * x up 11 * y } #break
    #case (1) camera { orthographic location <-12, -0.5, 2> direction x right -11 * z up 11 * y } #break
    #else camera { orthographic location <-0.5, 12, 2> direction -y right 11 * x up 11 * z }
  #end
  #for (a, 0, PartCount - 2)
    #for (b, a + 1, PartCount - 1)
      #local I = min(PartOwner[a], PartOwner[b]);
      #local J = max(PartOwner[a], PartOwner[b]);
      #local Low = max_extent(Parts[a]) - min_extent(Parts[b]);
      #local High = max_extent(Parts[b]) - min_extent(Parts[a]);
      #if (I != J & min(Low.x, Low.y, Low.z, High.x, High.y, High.z) > 0)
        intersection {
          object { Parts[a] }
          object { Parts[b] }
          pigment { rgb <16 * (I + 1), 16 * (J + 1), 255> / 255 }
          finish { ambient 0 diffuse 0 emission 1 }
        }
      #end
    #end
  #end
#end

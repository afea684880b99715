// The one transverse Mercator (Gauss-Krüger) projection of the system. Every conversion
// between longitude/latitude and metric grid coordinates goes through a ProjGK: the nineteen
// plane rectangular coordinate zones of Japan, UTM zones 1 to 60 (north), a transverse
// Mercator on any central meridian, and a local transverse Mercator centred on a point.
//
// Use: take a ready projection from one of the named constructors (ForPlaneZone, ForUtmZone,
// ...), then convert points. The setters and Setup() remain for the rare caller that builds
// one by parts: choose the ellipsoid (SetDatum or SetEllipsoid), choose the projection with
// one setter, call Setup(). A setter called after Setup() takes effect only at the next
// Setup().
//
// Units: the conversions take and give radians and metres; the array routines at the end
// take and give degrees. x is always longitude or easting and y latitude or northing (the
// survey habit of calling northing X is not followed). Up to 3 degrees from the central
// meridian the series agree with an exact transverse Mercator to well under a millimetre,
// each way; forward then inverse gives the point back to well under 1e-9 degrees.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/FPoint.h"
#include "common/GeoConstants.h"

// Projection types of ProjGK.
inline constexpr int kProjUtm = 0;
inline constexpr int kProjTransverseMercator = 1;
inline constexpr int kProjPlaneZone = 2;
inline constexpr int kProjLocal = 3;

inline constexpr int kPlaneZoneCount = 19;
// The UTM zone a ProjGK holds until one is chosen (central Japan).
inline constexpr int kDefaultUtmZone = 54;

// Origins of the plane rectangular coordinate zones 1 to 19 (index 0 is zone 1), as
// (longitude, latitude) in radians.
const std::array<FPOINT, kPlaneZoneCount>& PlaneZoneOrigins();

// The UTM zone (1 to 60) of a longitude in degrees; the longitude is first brought into
// -180..180, and 180 itself falls into zone 1.
int UtmZoneOfLongitude(double longitude);

// The ellipsoid and the parameters of a projection; never used on its own.
class ProjBase {
 public:
  ProjBase() = default;
  virtual ~ProjBase() = default;

  // Fills the projection parameters for the chosen projection; returns a value of the
  // projection (for ProjGK the normalised meridian arc of the origin latitude).
  virtual double Setup() = 0;
  // (longitude - central meridian, latitude) in radians to grid coordinates divided by a
  // and without false easting and northing.
  virtual FPOINT& ForwardNormalized(FPOINT& out, FPOINT in) const = 0;
  // The reverse of ForwardNormalized: gives (longitude - central meridian, latitude).
  virtual FPOINT& InverseNormalized(FPOINT& out, FPOINT in) const = 0;

  // Selects "BESSEL", "GRS80" or "WGS84" (any case). Another name is reported with
  // "NOT support DATUM %s\n" and leaves the ellipsoid as it was; returns false then.
  bool SetDatum(std::string_view name);
  // Sets the ellipsoid from its semi-major axis (metres) and inverse flattening; returns
  // 1 - e².
  double SetEllipsoid(double a, double inverseFlattening);

  // (longitude, latitude) in radians to (easting, northing) in metres.
  FPOINT& Forward(FPOINT& out, FPOINT in) const {
    in.x -= lambda0_;
    ForwardNormalized(out, in);
    out.x = a_ * out.x + falseEasting_;
    out.y = a_ * out.y + falseNorthing_;
    return out;
  }
  // The same with the result in two doubles; returns x.
  double ForwardXY(FPOINT in, double& outX, double& outY) const {
    FPOINT out;
    Forward(out, in);
    outX = out.x;
    outY = out.y;
    return out.x;
  }
  // (easting, northing) in metres to (longitude, latitude) in radians. An input of +infinity
  // in either coordinate gives (+infinity, +infinity).
  FPOINT& Inverse(FPOINT& out, FPOINT in) const;
  FPOINT& InverseXY(FPOINT& out, double x, double y) const { return Inverse(out, FPOINT{x, y}); }

  double SemiMajorAxis() const { return a_; }
  double EccentricitySquared() const { return e2_; }
  double CentralMeridian() const { return lambda0_; }
  double OriginLatitude() const { return phi0_; }

 protected:
  double a_ = 0;              // semi-major axis, metres
  double e_ = 0;              // eccentricity
  double e2_ = 0;             // eccentricity squared
  double inverseA_ = 0;       // 1 / a
  double oneMinusE2_ = 0;     // 1 - e²
  double inverseOneMinusE2_ = 0;
  double lambda0_ = 0;        // central meridian, radians
  double phi0_ = 0;           // origin latitude, radians
  double falseEasting_ = 0;   // metres, added to x
  double falseNorthing_ = 0;  // metres, added to y
  double k0_ = 1.0;           // scale on the central meridian
};

class ProjGK final : public ProjBase {
 public:
  ProjGK() = default;

  // Ready projections on the ellipsoid "BESSEL", "GRS80" or "WGS84". A refused ellipsoid or
  // zone is reported as by SetDatum and the zone setters, and gives none.
  // Plane rectangular zone 1 to 19.
  static std::optional<ProjGK> ForPlaneZone(int zone, std::string_view ellipsoid);
  // UTM zone 1 to 60 (north).
  static std::optional<ProjGK> ForUtmZone(int zone, std::string_view ellipsoid);
  // The UTM zone of a longitude in degrees.
  static std::optional<ProjGK> ForUtmZoneOfLongitude(double longitude, std::string_view ellipsoid);
  // Transverse Mercator with k0 0.9996 and false easting 500000 on a meridian in degrees.
  static std::optional<ProjGK> ForCentralMeridian(double degrees, std::string_view ellipsoid);
  // Local transverse Mercator (k0 1, no false origin) centred on (longitude, latitude) in
  // radians.
  static std::optional<ProjGK> ForLocalOrigin(FPOINT origin, std::string_view ellipsoid);

  double Setup() override;
  FPOINT& ForwardNormalized(FPOINT& out, FPOINT in) const override;
  FPOINT& InverseNormalized(FPOINT& out, FPOINT in) const override;

  // UTM zone 1 to 60 (north); another zone is reported with "NOT support Zone %d\n".
  bool SetUtmZone(int zone);
  // The UTM zone of a longitude in degrees.
  bool SetUtmZoneForLongitude(double longitude);
  // Transverse Mercator with k0 0.9996 and false easting 500000 on any meridian (degrees).
  void SetCentralMeridian(double degrees);
  // Plane rectangular zone 1 to 19; another zone is reported with "NOT support System %d\n".
  bool SetPlaneZone(int zone);
  // Local transverse Mercator (k0 1, no false origin) centred on (longitude, latitude) in
  // radians.
  void SetOrigin(FPOINT origin);

  int Type() const { return type_; }
  int UtmZone() const { return utmZone_; }
  int PlaneZone() const { return planeZone_; }

  // Meridian arc from the equator to latitude phi (radians), divided by a.
  double MeridianArc(double phi) const;
  // The latitude whose normalised meridian arc is m.
  double FootpointLatitude(double m) const;

 private:
  void MeridianArcCoefficients(double e2);
  // MeridianArc with the sine and cosine of phi already at hand.
  double MeridianArc(double phi, double s, double c) const {
    double s2 = s * s;
    return arc_[0] * phi - (arc_[1] + s2 * (arc_[2] + s2 * (arc_[3] + s2 * arc_[4]))) * s * c;
  }
  // The latitude of the rectifying latitude mu, with its sine and cosine.
  double LatitudeOfRectifying(double mu, double& sinPhi, double& cosPhi) const;

  int type_ = kProjUtm;
  double ep2_ = 0;  // second eccentricity squared
  double m0_ = 0;   // normalised meridian arc of the origin latitude
  double inverseK0_ = 1;
  double arc_[5] = {0, 0, 0, 0, 0};
  // The latitude from the rectifying one: the coefficients of sin 2μ to sin 10μ.
  double foot_[5] = {0, 0, 0, 0, 0};
  // The same sum Σ foot_[k] sin 2(k+1)μ as sin 2μ times a polynomial in cos 2μ (the sines of
  // the multiples are sin 2μ times Chebyshev polynomials of the second kind in cos 2μ): the
  // coefficients of its powers 0 to 4.
  double footPowers_[5] = {0, 0, 0, 0, 0};
  // The inverse's rectifying latitude is northing / a times this plus that of the origin.
  double rectifyingPerArc_ = 0;      // per normalised meridian arc
  double rectifyingPerNorthing_ = 0;  // per northing / a: the former over k0
  double mu0_ = 0;
  int utmZone_ = kDefaultUtmZone;
  int planeZone_ = -1;
  double centralMeridian_ = 135.0;  // degrees, for kProjTransverseMercator
};

// Array routines: points are converted in place, in degrees on the geographic side. The
// ellipsoid is "BESSEL", "GRS80" or "WGS84"; another is reported and converts nothing.

// Projects to the UTM zone of the middle of the points' longitudes; returns that zone
// (0 for an empty array, which converts nothing). Below zone 59 longitudes of 174 degrees or
// more are taken as lying west of the antimeridian.
int LonLatToUtm(FPOINT* points, std::ptrdiff_t count, std::string_view ellipsoid);
void LonLatToTm(FPOINT* points, std::ptrdiff_t count, double centralMeridian,
                std::string_view ellipsoid);
// A zone outside 1 to 60 is reported and the point is read in kDefaultUtmZone.
void UtmToLonLat(FPOINT& point, int zone, std::string_view ellipsoid);
// origin is (longitude, latitude) in radians.
void LonLatToLocalTm(FPOINT* points, std::ptrdiff_t count, FPOINT origin,
                     std::string_view ellipsoid);
void LocalTmToLonLat(FPOINT* points, std::ptrdiff_t count, FPOINT origin,
                     std::string_view ellipsoid);

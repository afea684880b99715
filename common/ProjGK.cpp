#include "common/ProjGK.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "common/GeoConstants.h"
#include "common/Messages.h"
#include "common/TextHelpers.h"

namespace {

constexpr double kUtmScale = 0.9996;
constexpr double kUtmFalseEasting = 500000;
constexpr double kPlaneZoneScale = 0.9999;

// Below this |cos φ| the latitude counts as a pole and tan φ is taken as 0.
constexpr double kPoleCosine = 1e-10;
constexpr int kFootpointMaxSteps = 10;
// The inverse runs as one long chain of dependent operations; multiplying by these instead of
// dividing shortens it (the results move by an ulp at most).
constexpr double kOneHalf = 1.0 / 2;
constexpr double kOneSixth = 1.0 / 6;
constexpr double kOneTwelfth = 1.0 / 12;
constexpr double kOneTwentieth = 1.0 / 20;
constexpr double kOneThirtieth = 1.0 / 30;
constexpr double kOneFortySecond = 1.0 / 42;
constexpr double kOneFiftySixth = 1.0 / 56;
constexpr double kFootpointTolerance = 1e-11;
// Newton steps that find the origin's rectifying latitude: the start is within 1e-5, and
// each step squares the error.
constexpr int kRectifyingOriginSteps = 4;

// UTM zones from which longitudes of 174 degrees or more are shifted west by 360 in
// LonLatToUtm, and the longitude at which the shift starts.
constexpr int kAntimeridianZone = 59;
constexpr double kAntimeridianShiftFrom = 174;

constexpr double Dms(int degrees, int minutes) { return degrees + minutes / 60.0; }

struct ZoneOriginDegrees {
  double latitude;
  double longitude;
};

constexpr ZoneOriginDegrees kZoneOrigins[kPlaneZoneCount] = {
    {Dms(33, 0), Dms(129, 30)}, {Dms(33, 0), Dms(131, 0)},  {Dms(36, 0), Dms(132, 10)},
    {Dms(33, 0), Dms(133, 30)}, {Dms(36, 0), Dms(134, 20)}, {Dms(36, 0), Dms(136, 0)},
    {Dms(36, 0), Dms(137, 10)}, {Dms(36, 0), Dms(138, 30)}, {Dms(36, 0), Dms(139, 50)},
    {Dms(40, 0), Dms(140, 50)}, {Dms(44, 0), Dms(140, 15)}, {Dms(44, 0), Dms(142, 15)},
    {Dms(44, 0), Dms(144, 15)}, {Dms(26, 0), Dms(142, 0)},  {Dms(26, 0), Dms(127, 30)},
    {Dms(26, 0), Dms(124, 0)},  {Dms(26, 0), Dms(131, 0)},  {Dms(20, 0), Dms(136, 0)},
    {Dms(26, 0), Dms(154, 0)},
};

constexpr std::array<FPOINT, kPlaneZoneCount> MakePlaneZoneOrigins() {
  std::array<FPOINT, kPlaneZoneCount> origins{};
  for (int i = 0; i < kPlaneZoneCount; ++i) {
    origins[i].x = kZoneOrigins[i].longitude * kPi / 180;
    origins[i].y = kZoneOrigins[i].latitude * kPi / 180;
  }
  return origins;
}

constexpr std::array<FPOINT, kPlaneZoneCount> kPlaneZoneOrigins = MakePlaneZoneOrigins();

// The sine and cosine of x within three quarters of pi of 0, where every rectifying latitude
// of the inverse lies: a quarter of pi is taken off or added, in two parts so that nothing is
// lost, and what remains (at most a quarter of pi) goes into the Taylor series, whose first
// omitted terms (r¹⁹/19! and r²⁰/20!) stay below 1e-19. Inline, and without the library's
// call and its saving and restoring of the rounding mode, it takes a quarter of the
// inverse's instructions off. Every factor is multiplied by its reciprocal, never divided:
// the compiler may not make a division into a multiplication itself, and the divisions
// were the inverse's slowest instructions.
constexpr double kQuarterPi = kPi / 4;
constexpr double kSinCosReach = 3 * kPi / 4;
constexpr double kHalfPiHigh = 1.5707963267948966;    // π/2 rounded to a double
constexpr double kHalfPiLow = 6.123233995736766e-17;  // π/2 - kHalfPiHigh

inline void SinCosNearZero(double x, double& sinX, double& cosX) {
  double r = x;
  int quarter = 0;
  if (x > kQuarterPi) {
    r = (x - kHalfPiHigh) - kHalfPiLow;
    quarter = 1;
  } else if (x < -kQuarterPi) {
    r = (x + kHalfPiHigh) + kHalfPiLow;
    quarter = -1;
  }
  // The series in z = r² are summed in pairs of terms (Estrin's scheme), which halves the
  // chain of dependent operations that Horner's rule would make.
  const double z = r * r, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double sinHigh = (1.0 / 362880 - z * (1.0 / 39916800)) +
                         z2 * (1.0 / 6227020800 - z * (1.0 / 1307674368000)) + z4 * (1.0 / 355687428096000);
  const double sinLow = (-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040);
  const double sinR = r + r * z * (sinLow + z2 * z * sinHigh);
  const double cosLow = (-1.0 / 2 + z * (1.0 / 24)) + z2 * (-1.0 / 720 + z * (1.0 / 40320));
  const double cosHigh = (-1.0 / 3628800 + z * (1.0 / 479001600)) +
                         z2 * (-1.0 / 87178291200 + z * (1.0 / 20922789888000));
  const double cosR = 1 + z * (cosLow + z4 * cosHigh) + z8 * z * (-1.0 / 6402373705728000);
  if (quarter == 0) {
    sinX = sinR;
    cosX = cosR;
  } else if (quarter > 0) {  // x = π/2 + r
    sinX = cosR;
    cosX = -sinR;
  } else {  // x = -π/2 + r
    sinX = -cosR;
    cosX = sinR;
  }
}

}  // namespace

const std::array<FPOINT, kPlaneZoneCount>& PlaneZoneOrigins() { return kPlaneZoneOrigins; }

int UtmZoneOfLongitude(double longitude) {
  while (longitude > 180) longitude -= 360;
  while (longitude < -180) longitude += 360;
  int zone = static_cast<int>(std::floor((longitude + 180) / 6)) + 1;
  return zone > 60 ? 1 : zone;
}

bool ProjBase::SetDatum(std::string_view name) {
  // Bessel and GRS80 carry their derived values as constants, equal to what SetEllipsoid
  // computes, so that every conversion of the program uses the very same numbers.
  if (EqualsIgnoreCase(name, "BESSEL")) {
    a_ = kBesselA;
    e2_ = kBesselE2;
    e_ = std::sqrt(e2_);
    inverseA_ = kBesselInverseA;
    oneMinusE2_ = kBesselOneMinusE2;
    inverseOneMinusE2_ = kBesselInverseOneMinusE2;
    return true;
  }
  if (EqualsIgnoreCase(name, "GRS80")) {
    a_ = kGrs80A;
    e2_ = kGrs80E2;
    e_ = std::sqrt(e2_);
    inverseA_ = kGrs80InverseA;
    oneMinusE2_ = kGrs80OneMinusE2;
    inverseOneMinusE2_ = kGrs80InverseOneMinusE2;
    return true;
  }
  if (EqualsIgnoreCase(name, "WGS84")) {
    SetEllipsoid(kWgs84A, kWgs84InverseFlattening);
    return true;
  }
  ShowWarningNoActivate("NOT support DATUM %s\n", std::string(name).c_str());
  return false;
}

double ProjBase::SetEllipsoid(double a, double inverseFlattening) {
  double f = 1 / inverseFlattening;
  a_ = a;
  e2_ = (2 - f) * f;
  e_ = std::sqrt(e2_);
  oneMinusE2_ = 1 - e2_;
  inverseA_ = 1 / a;
  inverseOneMinusE2_ = 1 / oneMinusE2_;
  return oneMinusE2_;
}

FPOINT& ProjBase::Inverse(FPOINT& out, FPOINT in) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (in.x == kInfinity || in.y == kInfinity) {
    out = FPOINT{kInfinity, kInfinity};
    return out;
  }
  in.x = (in.x - falseEasting_) * inverseA_;
  in.y = (in.y - falseNorthing_) * inverseA_;
  InverseNormalized(out, in);
  out.x += lambda0_;
  return out;
}

bool ProjGK::SetUtmZone(int zone) {
  if (zone < 1 || zone > 60) {
    ShowWarningNoActivate("NOT support Zone %d\n", zone);
    return false;
  }
  utmZone_ = zone;
  type_ = kProjUtm;
  return true;
}

bool ProjGK::SetUtmZoneForLongitude(double longitude) {
  int zone = UtmZoneOfLongitude(longitude);
  if (zone < 1) {
    ShowWarningNoActivate("NOT support Zone %d\n", zone);
    return false;
  }
  utmZone_ = zone;
  type_ = kProjUtm;
  return true;
}

void ProjGK::SetCentralMeridian(double degrees) {
  centralMeridian_ = degrees;
  type_ = kProjTransverseMercator;
}

bool ProjGK::SetPlaneZone(int zone) {
  if (zone < 1 || zone > kPlaneZoneCount) {
    ShowWarningNoActivate("NOT support System %d\n", zone);
    return false;
  }
  planeZone_ = zone;
  type_ = kProjPlaneZone;
  return true;
}

void ProjGK::SetOrigin(FPOINT origin) {
  lambda0_ = origin.x;
  phi0_ = origin.y;
  type_ = kProjLocal;
}

double ProjGK::Setup() {
  switch (type_) {
    case kProjUtm:
      lambda0_ = ((utmZone_ - 1) + 0.5) * kPi / 30 - kPi;
      phi0_ = 0;
      falseEasting_ = kUtmFalseEasting;
      falseNorthing_ = 0;
      k0_ = kUtmScale;
      break;
    case kProjTransverseMercator:
      lambda0_ = kPi * centralMeridian_ / 180;
      phi0_ = 0;
      falseEasting_ = kUtmFalseEasting;
      falseNorthing_ = 0;
      k0_ = kUtmScale;
      break;
    case kProjPlaneZone:
      lambda0_ = kPlaneZoneOrigins[planeZone_ - 1].x;
      phi0_ = kPlaneZoneOrigins[planeZone_ - 1].y;
      falseEasting_ = 0;
      falseNorthing_ = 0;
      k0_ = kPlaneZoneScale;
      break;
    case kProjLocal:  // λ0 and φ0 were stored by SetOrigin
      falseEasting_ = 0;
      falseNorthing_ = 0;
      k0_ = 1.0;
      break;
  }
  inverseK0_ = 1 / k0_;
  MeridianArcCoefficients(e2_);
  ep2_ = e2_ / (1 - e2_);
  m0_ = MeridianArc(phi0_);
  rectifyingPerNorthing_ = rectifyingPerArc_ * inverseK0_;
  // The rectifying latitude of the origin is found from the very series the inverse uses,
  // so that the origin comes back as itself to the last bit or two.
  const double phi0 = phi0_;
  double mu = phi0 - foot_[0] * std::sin(2 * phi0);
  for (int step = 0; step < kRectifyingOriginSteps; ++step) {
    double f = mu - phi0;
    double slope = 1;
    for (int k = 0; k < 5; ++k) {
      const double angle = 2 * (k + 1) * mu;
      f += foot_[k] * std::sin(angle);
      slope += 2 * (k + 1) * foot_[k] * std::cos(angle);
    }
    mu -= f / slope;
  }
  mu0_ = mu;
  return m0_;
}

void ProjGK::MeridianArcCoefficients(double x) {
  double x2 = x * x;
  double x3 = x2 * x;
  double x4 = x3 * x;
  arc_[0] = 1 - x / 4 - 3 * x2 / 64 - 5 * x3 / 256 - 175 * x4 / 16384;
  arc_[1] = 3 * x / 4 - 3 * x2 / 64 - 5 * x3 / 256 - 175 * x4 / 16384;
  arc_[2] = 15 * x2 / 32 - 5 * x3 / 384 - 175 * x4 / 24576;
  arc_[3] = 35 * x3 / 96 - 35 * x4 / 6144;
  arc_[4] = 315 * x4 / 1024;
  // The latitude from the rectifying latitude, a series in n = (1 - √(1 - e²)) / (1 + √(1 - e²))
  // taken to n⁵: its first omitted terms, of order n⁶ (about 2e-17), are below a double's
  // resolution, so the inverse needs no iteration. The rectifying latitude is the meridian
  // arc over the rectifying radius a (1 + n²/4 + n⁴/64) / (1 + n) (n⁶/256 omitted, 1e-19).
  const double root = std::sqrt(1 - x);
  const double n = (1 - root) / (1 + root);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  foot_[0] = 3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512;
  foot_[1] = 21 * n2 / 16 - 55 * n4 / 32;
  foot_[2] = 151 * n3 / 96 - 417 * n5 / 128;
  foot_[3] = 1097 * n4 / 512;
  foot_[4] = 8011 * n5 / 2560;
  // U0 = 1, U1 = 2x, U2 = 4x² - 1, U3 = 8x³ - 4x, U4 = 16x⁴ - 12x² + 1, collected by powers.
  footPowers_[0] = foot_[0] - foot_[2] + foot_[4];
  footPowers_[1] = 2 * foot_[1] - 4 * foot_[3];
  footPowers_[2] = 4 * foot_[2] - 12 * foot_[4];
  footPowers_[3] = 8 * foot_[3];
  footPowers_[4] = 16 * foot_[4];
  rectifyingPerArc_ = (1 + n) / (1 + n2 / 4 + n4 / 64);
}

double ProjGK::MeridianArc(double phi) const {
  return MeridianArc(phi, std::sin(phi), std::cos(phi));
}

double ProjGK::FootpointLatitude(double m) const {
  // The series starts Newton's method on the meridian arc series itself, so that the result
  // is the latitude of exactly this arc; one step is usually all it takes.
  double s, c;
  double phi = LatitudeOfRectifying(m * rectifyingPerArc_, s, c);
  for (int step = 0; step < kFootpointMaxSteps; ++step) {
    double w2 = 1 - e2_ * s * s;
    double g = std::sqrt(w2) * w2 * (MeridianArc(phi, s, c) - m) * inverseOneMinusE2_;
    phi -= g;
    if (std::fabs(g) < kFootpointTolerance) break;
    s = std::sin(phi);
    c = std::cos(phi);
  }
  return phi;
}

double ProjGK::LatitudeOfRectifying(double mu, double& sinPhi, double& cosPhi) const {
  // One sine and cosine: those of the multiples of μ follow from them, and those of the
  // latitude from the short series of the correction d (below 0.003: its omitted seventh
  // powers are below 1e-20).
  double sm, cm;
  if (std::fabs(mu) <= kSinCosReach) {
    SinCosNearZero(mu, sm, cm);
  } else {  // beyond the poles
    sm = std::sin(mu);
    cm = std::cos(mu);
  }
  // The sum of the multiples through footPowers_: a shorter chain of dependent operations
  // than the multiple-angle recurrences, which the inverse waits on.
  const double s2 = 2 * sm * cm, c2 = (cm - sm) * (cm + sm);
  const double c2p2 = c2 * c2;
  const double d = s2 * ((footPowers_[0] + footPowers_[1] * c2) +
                         c2p2 * (footPowers_[2] + footPowers_[3] * c2) + c2p2 * c2p2 * footPowers_[4]);
  const double d2 = d * d;
  const double sd = d * (1 - d2 * kOneSixth * (1 - d2 * kOneTwentieth));
  const double cd = 1 - d2 * kOneHalf * (1 - d2 * kOneTwelfth * (1 - d2 * kOneThirtieth));
  sinPhi = sm * cd + cm * sd;
  cosPhi = cm * cd - sm * sd;
  return mu + d;
}

FPOINT& ProjGK::ForwardNormalized(FPOINT& out, FPOINT in) const {
  double dLambda = in.x;
  double phi = in.y;
  double s = std::sin(phi);
  double c = std::cos(phi);
  double t2 = 0;
  if (std::fabs(c) > kPoleCosine) {
    double t = s / c;
    t2 = t * t;
  }
  double t4 = t2 * t2;
  double t6 = t4 * t2;
  double eta2 = ep2_ * c * c;
  double eta4 = eta2 * eta2;
  double n = 1 / std::sqrt(1 - e2_ * s * s);  // N / a
  double l = c * dLambda;
  double l2 = l * l;

  double x6 = 61 - 479 * t2 + 179 * t4 - t6;
  double x4 = 5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2;
  double x2 = 1 - t2 + eta2;
  out.x = k0_ * n * l * (((x6 * l2 / 42 + x4) * l2 / 20 + x2) * l2 / 6 + 1);

  double y6 = 1385 - 3111 * t2 + 543 * t4 - t6;
  double y4 = 61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2;
  double y2 = 5 - t2 + 9 * eta2 + 4 * eta4;
  out.y = k0_ * (MeridianArc(phi, s, c) - m0_ +
                 n * s * c * dLambda * dLambda / 2 *
                     (((y6 * l2 / 56 + y4) * l2 / 30 + y2) * l2 / 12 + 1));
  return out;
}

FPOINT& ProjGK::InverseNormalized(FPOINT& out, FPOINT in) const {
  double s, c;
  double phi1 = LatitudeOfRectifying(in.y * rectifyingPerNorthing_ + mu0_, s, c);
  if (std::fabs(phi1) >= kHalfPi) {
    out.x = 0;
    out.y = in.y < 0 ? -kHalfPi : kHalfPi;
    return out;
  }
  double w2 = 1 - e2_ * s * s;
  double eta2 = ep2_ * c * c;
  double eta4 = eta2 * eta2;
  double inverseC = 1 / c;
  double t = std::fabs(c) > kPoleCosine ? s * inverseC : 0;
  double t2 = t * t;
  double t4 = t2 * t2;
  double t6 = t4 * t2;
  // r is d² taken without the root, so that the latitude need not wait for it.
  double xOverK0 = in.x * inverseK0_;
  double r = w2 * xOverK0 * xOverK0;
  double d = std::sqrt(w2) * xOverK0;

  double p2 = 5 + 3 * t2 + eta2 - 4 * eta4 - 9 * t2 * eta2;
  double p4 = 61 + 90 * t2 + 46 * eta2 + 45 * t4 - 252 * t2 * eta2;
  double p6 = 1385 + 3633 * t2 + 4095 * t4 + 1575 * t6;
  out.y = phi1 - t * w2 * inverseOneMinusE2_ * r * kOneHalf *
                     (1 - r * kOneTwelfth * (p2 - r * kOneThirtieth * (p4 - r * kOneFiftySixth * p6)));

  double q2 = 1 + 2 * t2 + eta2;
  double q4 = 5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2;
  double q6 = 61 + 662 * t2 + 1320 * t4 + 720 * t6;
  out.x = d * inverseC * (1 - r * kOneSixth * (q2 - r * kOneTwentieth * (q4 - r * kOneFortySecond * q6)));
  return out;
}

namespace {

// A projection on the ellipsoid with the kind that choose sets, set up; none when either
// setting is refused (the setter has reported it).
template <typename Choose>
std::optional<ProjGK> Ready(std::string_view ellipsoid, Choose choose) {
  ProjGK proj;
  if (!proj.SetDatum(ellipsoid) || !choose(proj)) return std::nullopt;
  proj.Setup();
  return proj;
}

}  // namespace

std::optional<ProjGK> ProjGK::ForPlaneZone(int zone, std::string_view ellipsoid) {
  return Ready(ellipsoid, [zone](ProjGK& p) { return p.SetPlaneZone(zone); });
}

std::optional<ProjGK> ProjGK::ForUtmZone(int zone, std::string_view ellipsoid) {
  return Ready(ellipsoid, [zone](ProjGK& p) { return p.SetUtmZone(zone); });
}

std::optional<ProjGK> ProjGK::ForUtmZoneOfLongitude(double longitude, std::string_view ellipsoid) {
  return Ready(ellipsoid, [longitude](ProjGK& p) { return p.SetUtmZoneForLongitude(longitude); });
}

std::optional<ProjGK> ProjGK::ForCentralMeridian(double degrees, std::string_view ellipsoid) {
  return Ready(ellipsoid, [degrees](ProjGK& p) {
    p.SetCentralMeridian(degrees);
    return true;
  });
}

std::optional<ProjGK> ProjGK::ForLocalOrigin(FPOINT origin, std::string_view ellipsoid) {
  return Ready(ellipsoid, [origin](ProjGK& p) {
    p.SetOrigin(origin);
    return true;
  });
}

namespace {

void ForwardDegrees(const ProjGK& proj, FPOINT* points, std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    proj.Forward(points[i], FPOINT{points[i].x * kDegToRad, points[i].y * kDegToRad});
  }
}

}  // namespace

int LonLatToUtm(FPOINT* points, std::ptrdiff_t count, std::string_view ellipsoid) {
  if (count <= 0) return 0;
  double minLon = points[0].x;
  double maxLon = points[0].x;
  for (std::ptrdiff_t i = 1; i < count; ++i) {
    minLon = std::min(minLon, points[i].x);
    maxLon = std::max(maxLon, points[i].x);
  }
  const std::optional<ProjGK> proj = ProjGK::ForUtmZoneOfLongitude((minLon + maxLon) / 2, ellipsoid);
  if (!proj) return 0;
  bool shiftEast = proj->UtmZone() < kAntimeridianZone;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    double lon = points[i].x;
    if (shiftEast) {
      while (lon >= kAntimeridianShiftFrom) lon -= 360;
    }
    proj->Forward(points[i], FPOINT{lon * kDegToRad, points[i].y * kDegToRad});
  }
  return proj->UtmZone();
}

void LonLatToTm(FPOINT* points, std::ptrdiff_t count, double centralMeridian,
                std::string_view ellipsoid) {
  const std::optional<ProjGK> proj = ProjGK::ForCentralMeridian(centralMeridian, ellipsoid);
  if (proj) ForwardDegrees(*proj, points, count);
}

void UtmToLonLat(FPOINT& point, int zone, std::string_view ellipsoid) {
  std::optional<ProjGK> proj = ProjGK::ForUtmZone(zone, ellipsoid);
  // A bad zone has been reported; the point is read in the default zone.
  if (!proj) proj = ProjGK::ForUtmZone(kDefaultUtmZone, ellipsoid);
  if (!proj) return;
  FPOINT out;
  proj->Inverse(out, point);
  point = FPOINT{out.x * kRadToDeg, out.y * kRadToDeg};
}

void LonLatToLocalTm(FPOINT* points, std::ptrdiff_t count, FPOINT origin,
                     std::string_view ellipsoid) {
  const std::optional<ProjGK> proj = ProjGK::ForLocalOrigin(origin, ellipsoid);
  if (proj) ForwardDegrees(*proj, points, count);
}

void LocalTmToLonLat(FPOINT* points, std::ptrdiff_t count, FPOINT origin,
                     std::string_view ellipsoid) {
  const std::optional<ProjGK> proj = ProjGK::ForLocalOrigin(origin, ellipsoid);
  if (!proj) return;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    FPOINT out;
    proj->Inverse(out, points[i]);
    points[i] = FPOINT{out.x * kRadToDeg, out.y * kRadToDeg};
  }
}

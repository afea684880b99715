// What the layer base needs of the application around it, behind a narrow interface so
// that layers stay plain C++: today only the environment options (the area-selection
// switch). The application registers its host once at start-up; without a host the
// options keep their defaults.
#pragma once

struct SysEnvSettings;

class LayerHost {
 public:
  virtual ~LayerHost() = default;
  virtual const SysEnvSettings& Environment() const = 0;
};

// The host of the process; none until the application registers one.
void SetLayerHost(LayerHost* host);
LayerHost* GetLayerHost();

// The environment options in force: the host's, or the defaults without a host.
const SysEnvSettings& LayerEnvironment();

#include "runs/services.h"

#include <stdexcept>

namespace balsorine {

namespace {
ServicesFenetre* services_ = nullptr;
}

void InstallerServices(ServicesFenetre* services) { services_ = services; }

ServicesFenetre& Services() {
  if (!services_) throw std::logic_error("services de la fenêtre non installés");
  return *services_;
}

}  // namespace balsorine

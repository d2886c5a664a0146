// The digest of rows given straight, value by value, each whole: what a
// reading of the same rows must give.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "migration/Digesto.h"

namespace calverin::pruebas {

using FilaDeValores = std::vector<std::optional<std::string>>;

inline Digesto DigestoDeFilas(const std::vector<FilaDeValores>& filas, const std::vector<FormaNormal>& formas = {}) {
  DigestoTabla d(formas);
  for (const FilaDeValores& f : filas) {
    for (const auto& v : f) {
      if (!v) {
        d.Nulo();
        continue;
      }
      d.Bytes(v->data(), v->size());
      d.FinValor();
    }
    d.FinFila();
  }
  return d.Resultado();
}

}  // namespace calverin::pruebas

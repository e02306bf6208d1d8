#pragma once
// The page's HTML documents (quotations, reports, price lists) printed to a PDF the user just picked.
#include <string>

#include "app/host.hpp"
#include "app/result.hpp"
#include "app/states.hpp"

namespace brs {

Result<void> save_pdf_html(Picked& picked, Host& host, std::string html, const std::string& path, bool landscape);

}  // namespace brs

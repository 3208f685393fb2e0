#pragma once

#include <memory>
#include <string>
#include <vector>

class PDFMatrix;
class PDFVector;

// The placement of a page content object: the matrix that maps the unit square of the
// object's own space onto the page. Positions and pivots are page coordinates (origin at
// the top left, y down); the matrix turns them into the PDF's by the page height.
namespace PDFUtil {

using PDFMatrixList = std::vector<std::shared_ptr<PDFMatrix>>;

std::shared_ptr<PDFMatrix> GetTransformMatrix(const std::shared_ptr<PDFVector>& position, double pageHeight,
                                              double rotation, const std::shared_ptr<PDFVector>& pointOfRotation,
                                              const std::shared_ptr<PDFVector>& scale,
                                              const std::shared_ptr<PDFVector>& pointOfScale,
                                              const std::shared_ptr<PDFVector>& size);

// Whether every number of a placement can be written as PDFUtil::IsWritableNumber says. One
// with NaN or an infinity (from such a position, size, angle, pivot or factor, or from a
// product too large for a double) has no place on a page: its text would write zeros for
// those numbers; one beyond the readers' range would be read as another number.
bool IsWritablePlacement(const PDFMatrix& placement);

// The "cm" operator text of that matrix; empty for the identity.
std::string GetTransformCode(const std::shared_ptr<PDFVector>& position, double pageHeight, double rotation,
                             const std::shared_ptr<PDFVector>& pointOfRotation,
                             const std::shared_ptr<PDFVector>& scale,
                             const std::shared_ptr<PDFVector>& pointOfScale,
                             const std::shared_ptr<PDFVector>& size);

// The rotation step about a pivot in PDF coordinates; answers the pivot, or none when
// nothing was appended.
std::shared_ptr<PDFVector> AppendRotationCode(double angle, const std::shared_ptr<PDFVector>& pivot,
                                              PDFMatrixList& matrices);

// The scaling step about a pivot in PDF coordinates; answers the pivot, or none when
// nothing was appended.
std::shared_ptr<PDFVector> AppendScalingCode(const std::shared_ptr<PDFVector>& factors,
                                             const std::shared_ptr<PDFVector>& pivot, PDFMatrixList& matrices);

}  // namespace PDFUtil

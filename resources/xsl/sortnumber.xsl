<?xml version="1.0"?>
<!-- Sorts the records of a rule document by the value of the field named by sortfield, read as a number. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:output method="xml" indent="yes"/>
	<xsl:param name="sortorder" select="'descending'"/>
	<xsl:param name="sortfield" select="'xxx'"/>
	<!-- Comments and processing instructions beside the root element stay where they are. -->
	<xsl:template match="comment()|processing-instruction()">
		<xsl:copy/>
	</xsl:template>
	<xsl:template match="/*">
		<xsl:copy>
			<xsl:copy-of select="@*"/>
			<!-- What the root holds besides its records (comments, processing instructions, text)
			     comes first, unchanged; white space is laid out anew. -->
			<xsl:copy-of select="comment()|processing-instruction()|text()[normalize-space()]"/>
			<xsl:for-each select="*">
				<xsl:sort select="*[name() = $sortfield]" order="{$sortorder}" data-type="number"/>
				<xsl:copy-of select="."/>
			</xsl:for-each>
		</xsl:copy>
	</xsl:template>
</xsl:stylesheet>

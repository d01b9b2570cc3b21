<?xml version="1.0"?>
<!-- Sorts the records of a rule document by the date and time in the field named by sortfield,
     written "m/d/yyyy h:mm:ss AM" (time and seconds optional): by year, then month, then day,
     then time of day, each compared as a number, so that month 10 comes after month 9. -->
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
				<!-- year: between the second "/" and the first blank (or the end) -->
				<xsl:sort order="{$sortorder}" data-type="number"
					select="number(substring-before(concat(substring-after(substring-after(normalize-space(*[name() = $sortfield]), '/'), '/'), ' '), ' '))"/>
				<!-- month: before the first "/" -->
				<xsl:sort order="{$sortorder}" data-type="number"
					select="number(substring-before(normalize-space(*[name() = $sortfield]), '/'))"/>
				<!-- day: between the first and the second "/" -->
				<xsl:sort order="{$sortorder}" data-type="number"
					select="number(substring-before(substring-after(normalize-space(*[name() = $sortfield]), '/'), '/'))"/>
				<!-- time of day in seconds: h:mm[:ss] after the first blank, 12-hour when AM or PM follows -->
				<xsl:sort order="{$sortorder}" data-type="number"
					select="(number(substring-before(concat('0', translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'APMapm ', ''), ':0:0:'), ':'))
					         - 12 * floor(number(substring-before(concat('0', translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'APMapm ', ''), ':0:0:'), ':')) div 12)
					           * number(contains(translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'apm', 'APM'), 'M'))
					         + 12 * number(contains(translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'apm', 'APM'), 'PM'))) * 3600
					        + number(substring-before(substring-after(concat('0', translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'APMapm ', ''), ':0:0:'), ':'), ':')) * 60
					        + number(substring-before(substring-after(substring-after(concat('0', translate(substring-after(normalize-space(*[name() = $sortfield]), ' '), 'APMapm ', ''), ':0:0:'), ':'), ':'), ':'))"/>
				<xsl:copy-of select="."/>
			</xsl:for-each>
		</xsl:copy>
	</xsl:template>
</xsl:stylesheet>
